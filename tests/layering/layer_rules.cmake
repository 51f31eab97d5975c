# The layers ARCHITECTURE.md states, each as a rule on the includes of one
# folder; the rules on links are checked against the targets' link lists,
# which the build passes in (LINKS_<target>, joined by "|").
# Fails naming every include or link that breaks a rule. With EXPECTED, a
# file of the findings one a line, it passes only when the findings are
# exactly those (the rules' own test on a small tree).
set(findings "")

# A rule: the files of `folder` (all of them, or only the product's: no test,
# test helper, benchmark or fuzz target) include nothing that matches
# `forbidden`, except what matches `allowed`.
function(forbid_includes folder scope forbidden allowed)
  file(GLOB_RECURSE files "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp" "${ROOT}/${folder}/*.c"
       "${ROOT}/${folder}/CMakeLists.txt")
  list(SORT files)
  foreach(f IN LISTS files)
    file(RELATIVE_PATH rel "${ROOT}" "${f}")
    if(scope STREQUAL "product" AND rel MATCHES "(_test|_bench|_fuzz)\\.cpp$|/testing/|/fuzz/|CMakeLists\\.txt$")
      continue()
    endif()
    file(STRINGS "${f}" hits REGEX "${forbidden}")
    foreach(h IN LISTS hits)
      if(allowed AND h MATCHES "${allowed}")
        continue()
      endif()
      string(STRIP "${h}" h)
      list(APPEND findings "${rel}: ${h}")
    endforeach()
  endforeach()
  set(findings "${findings}" PARENT_SCOPE)
endfunction()

# A rule on links: `target` links nothing that matches `forbidden`.
function(forbid_links target forbidden)
  string(REPLACE "|" ";" links "${LINKS_${target}}")
  foreach(l IN LISTS links)
    if(l MATCHES "${forbidden}")
      list(APPEND findings "${target} links ${l}")
    endif()
  endforeach()
  set(findings "${findings}" PARENT_SCOPE)
endfunction()

set(above_processing "pathinput|kinematics|locale|controls|common|batch|shell")

# compat/ <- engine/foundation <- engine/processing <- components and programs.
forbid_includes(compat all "#include \"(engine|platform|${above_processing})/" "")
forbid_includes(engine/foundation product "#include \"(engine/processing|${above_processing})/" "")
forbid_links(qvlFoundation "^(qvlProcessing|qvlEngineObject)$")
forbid_includes(engine/processing product "#include \"(${above_processing})/" "")
# The command catalogue includes nothing of ours.
forbid_includes(engine/commands all "#include \"" "")
forbid_links(qvlCommandCatalogue "^qv")
# The translator takes the foundation, and of the processing only the
# engine's interface headers and the catalogue.
forbid_includes(pathinput product "#include \"(engine/processing|kinematics|locale|controls|common|batch|shell)/"
                "#include \"engine/processing/engineobject/I[A-Za-z]+\\.h\"")
forbid_links(qvlPathInputCore "^(qvlProcessing|qvlEngineObject)$")
# The positioning planner stands below the blocks it serves.
forbid_includes(engine/processing/positioning product "#include \"engine/processing/(commands|template|motion)/" "")
# The command-line program drives every component by name.
forbid_includes(batch product "#include \"(engine/processing|engine/commands|pathinput|kinematics|locale|controls)/" "")
# The command-line program and what both programs build in take nothing of
# the graphical program.
forbid_includes(batch all "#include \"shell/|qvlShell" "")
forbid_includes(common all "#include \"shell/|qvlShell" "")

if(DEFINED EXPECTED)
  file(STRINGS "${EXPECTED}" expected)
  if(NOT findings STREQUAL expected)
    string(REPLACE ";" "\n  " got "${findings}")
    string(REPLACE ";" "\n  " want "${expected}")
    message(FATAL_ERROR "The layer rules found\n  ${got}\nwhere they should find\n  ${want}")
  endif()
elseif(findings)
  string(REPLACE ";" "\n  " listed "${findings}")
  message(FATAL_ERROR "Includes or links against the layers ARCHITECTURE.md states:\n  ${listed}")
endif()
