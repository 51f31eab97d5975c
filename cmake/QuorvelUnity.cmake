# The unity build (QV_UNITY_BUILD=ON, as CI builds): each target's sources
# compile in batches, each batch one translation unit, which parses the
# headers and instantiates the templates once for the batch. A source that
# does not build beside the others of its batch compiles alone, and so does
# every source of a target listed below. What keeps them apart: a name of
# their own at file scope (in an anonymous namespace, a constexpr, a `using`
# alias) that a neighbour defines too, X11's macros (None, Bool, Status),
# and GCC's -Wsubobject-linkage, which takes a header's type that holds a
# type of the file's anonymous namespace for its own only in the file it
# compiles.
#
# A new source that clashes with a neighbour of its target: rename what
# clashes, or list it here.

# Paths from the repository's root.
set(QV_UNITY_ALONE_SOURCES
  batch/qvlBatchProgram_test.cpp
  batch/qvlBatchRunEnds_test.cpp
  batch/qvlBatchStop_test.cpp
  batch/qvlServer_test.cpp
  compat/object/event_info_test.cpp
  compat/settings/settings_text.cpp
  compat/testing/gui/gui_harness.cpp
  compat/xml/datatypes_test.cpp
  compat/xml/sax.cpp
  controls/macropad/qveNameCompletion_test.cpp
  controls/macropad/qveScriptControl_test.cpp
  controls/macropad/qveScriptText_test.cpp
  controls/popups/qvlPMenu.cpp
  controls/projectview/qvlMTDTree.cpp
  controls/projectview/qvlProjectTree.cpp
  controls/projectview/qvlShellContextMenu.cpp
  engine/foundation/geometry/matChordStep_test.cpp
  engine/foundation/geometry/matTolerances.cpp
  engine/foundation/geometry/matTolerances_test.cpp
  engine/foundation/geometry/matWorkplane3D_test.cpp
  engine/foundation/geometry/mtkJoint.cpp
  engine/foundation/geometry/mtkJointCoord_test.cpp
  engine/foundation/geometry/mtkJoint_test.cpp
  engine/foundation/geometry/mtkKinematicChainUpdate_test.cpp
  engine/foundation/geometry/mtkKinematicChain_test.cpp
  engine/foundation/registers/corBuiltInRegisters.cpp
  engine/foundation/tables/corTableBase.cpp
  engine/processing/commands/corBlockCycle_test.cpp
  engine/processing/commands/corBlockProbing_test.cpp
  engine/processing/engineobject/qvlEngineLinkOptionFile_test.cpp
  engine/processing/engineobject/qvlEngineLinkScriptCalls_test.cpp
  engine/processing/engineobject/qvlEngineLinkScriptRun_test.cpp
  engine/processing/motion/corArcChords.cpp
  engine/processing/optfile/corXmlAccessDetect.cpp
  kinematics/mtkDefinitionListing_test.cpp
  kinematics/mtkKinematicsReader_test.cpp
  kinematics/mtkMeshDrawing.cpp
  kinematics/mtkTemplateKinematicsData_test.cpp
  kinematics/mxsLinearMachine.cpp
  kinematics/mxsLinearization_test.cpp
  kinematics/mxsMachinePlan_test.cpp
  kinematics/mxsProc4axis_test.cpp
  kinematics/mxsProc5axis_test.cpp
  kinematics/mxsProcessorCalculate.cpp
  kinematics/mxsProcessor_test.cpp
  kinematics/mxsRetrReconfProcessor.cpp
  kinematics/mxsVectorTests_test.cpp
  kinematics/qvlMTDObjects_test.cpp
  pathinput/trdStreamWriter.cpp
  pathinput/trdXMLWriterDOM.cpp
  shell/app/cntToolbarView.cpp
  shell/app/cntToolbarView_test.cpp
  shell/core/cntToolbar_test.cpp
  tests/programs/testing/ExampleMachineKinematics.cpp
  tests/programs/testing/KinematicsCheck.cpp
  tests/programs/testing/KinematicsPath.cpp
  tests/programs/testing/RandomProgram.cpp
  tests/programs/testing/RandomShopJob.cpp
)

# Targets whose sources clash with one another throughout.
set(QV_UNITY_ALONE_TARGETS
  popups_gui_test
  popups_test
  qvlKinematicsLink
)

# Every target defined in <dir> and the folders below it.
function(qv_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    qv_targets_below(${subdir} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Sets the exceptions above on the targets of the whole tree; called once
# every target is defined.
function(qv_apply_unity_exceptions)
  set(alone)
  foreach(source IN LISTS QV_UNITY_ALONE_SOURCES)
    list(APPEND alone ${PROJECT_SOURCE_DIR}/${source})
  endforeach()
  qv_targets_below(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    if(target IN_LIST QV_UNITY_ALONE_TARGETS)
      set_target_properties(${target} PROPERTIES UNITY_BUILD OFF)
      continue()
    endif()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(dir ${target} SOURCE_DIR)
    foreach(source IN LISTS sources)
      get_filename_component(path ${source} ABSOLUTE BASE_DIR ${dir})
      if(path IN_LIST alone)
        set_source_files_properties(${path} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
  endforeach()
endfunction()
