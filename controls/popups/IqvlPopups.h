/*
 * Defines the contract of the popup objects: abstract interfaces, event interfaces and the class
 * records that give each object its identifiers. A client gets an object by a class identifier or
 * name from the end of the file, calls it through its interface and, where there are events,
 * connects a sink that is called by DISPID. Methods return an HRESULT for the call itself, and
 * values come back through a trailing pointer parameter. Order, parameter types and identifiers
 * are all part of the contract: moving a method breaks compiled callers, and renaming one breaks
 * scripts.
 */
#pragma once
// The popup library as pages and programs see it: its classes, their
// interfaces (dual: scripts call them by name, members in slot order) and
// their events.
#include <cstdint>

#include "compat/classes/class_registration.h"
#include "compat/object/bstr.h"
#include "compat/object/dispatch.h"
#include "compat/object/variant.h"

// Progress dialog, text editor and block notes.
struct IqvlDialog : qvcom::IDispatch {
  // An IID stands for one exact list of methods. Callers built against it rely on that list, so a
  // changed layout needs a new IID.
  static constexpr qvcom::IID iid = qvcom::MakeGuid("{68758257-617F-4338-824F-5B9C2526CCEA}");
  using Base = qvcom::IDispatch;
  virtual qvcom::HRESULT ShowProgressDialog(std::int32_t x, std::int32_t y, qvcom::Bstr caption) = 0;
  // The position is 16 bits wide, unlike the other numbers here, so a caller has to keep it within
  // -32768 to 32767.
  virtual qvcom::HRESULT get_Value(std::int16_t* position) = 0;
  virtual qvcom::HRESULT put_Value(std::int16_t position) = 0;
  virtual qvcom::HRESULT HideProgressDialog() = 0;
  virtual qvcom::HRESULT get_Shown(std::int32_t* shown) = 0;
  virtual qvcom::HRESULT get_DialogText(qvcom::Bstr* text) = 0;
  virtual qvcom::HRESULT put_DialogText(qvcom::Bstr text) = 0;
  virtual qvcom::HRESULT get_Version(qvcom::Bstr* version) = 0;
  // The window handle travels as an unsigned 32-bit number here but as a signed one in the other
  // interfaces: 0x80000000 is 2147483648 here and -2147483648 there. Convert between them with a
  // cast, not with a range check.
  virtual qvcom::HRESULT get_ParentHWND(std::uint32_t* window) = 0;
  virtual qvcom::HRESULT put_ParentHWND(std::uint32_t window) = 0;
  // The only Show method of this interface with a result parameter, so the outcome of the text
  // editor comes back from the call itself.
  virtual qvcom::HRESULT ShowTextEditDialog(qvcom::Bstr title, qvcom::Bstr target, qvcom::Bstr description,
                                            std::int32_t readOnly, qvcom::Variant* result) = 0;
  // Has no result parameter: the outcome is reported by kOnBlockNotesOK or kOnBlockNotesCancel,
  // and the text is read with get_block_notes_text.
  virtual qvcom::HRESULT ShowBlockNotesDialog(std::int32_t frame, qvcom::Bstr text, std::int32_t autosave,
                                              std::int32_t open) = 0;
  virtual qvcom::HRESULT get_block_notes_n_frame(std::int32_t* frame) = 0;
  virtual qvcom::HRESULT get_block_notes_text(qvcom::Bstr* text) = 0;
  virtual qvcom::HRESULT CloseBlockNotesDialog() = 0;
  virtual qvcom::HRESULT get_autosave(std::int32_t* autosave) = 0;
  // The locale object comes inside a Variant, the form in which a script passes an object. The
  // result is separate from the HRESULT, so a caller has two values to check.
  virtual qvcom::HRESULT LinkLocale(const qvcom::Variant* locale, std::int32_t table, std::int32_t* result) = 0;
  virtual qvcom::HRESULT SetText(qvcom::Bstr text, qvcom::Bstr button) = 0;
  virtual qvcom::HRESULT getEditorText(qvcom::Bstr* text) = 0;
  virtual qvcom::HRESULT SetBlockNotesText(qvcom::Bstr text, qvcom::Bstr button) = 0;
};

// Events of qvlDialog, without arguments.
struct IqvlDialogEvents {
  static constexpr qvcom::IID iid = qvcom::MakeGuid("{BB50CE92-3186-47B1-9AD5-9037E4063F7F}");
  // Sinks receive these numbers, so an existing one must not be reused or changed. They are unique
  // only within one event interface: 1 is kOnCancel here but kOnClick for the popup menu, so a
  // sink that serves several objects has to know which one is calling.
  static constexpr qvcom::DISPID kOnCancel = 1;
  static constexpr qvcom::DISPID kOnBlockNotesOK = 2;
  static constexpr qvcom::DISPID kOnBlockNotesCancel = 3;
};

// A context menu that a page builds item by item.
struct IqvlPopupMenu : qvcom::IDispatch {
  static constexpr qvcom::IID iid = qvcom::MakeGuid("{4559C1CA-3A14-46E9-924D-98617ABC7361}");
  using Base = qvcom::IDispatch;
  // Returns no choice; the command the user picked arrives through OnClick, so a page connects its
  // sink before it calls this.
  virtual qvcom::HRESULT PopUp(std::int32_t x, std::int32_t y) = 0;
  // Position and id are separate: the position says where the item goes, and the id is the command
  // number that OnClick reports and DeleteItem takes. Both are plain integers, so the compiler
  // does not notice when they are swapped.
  virtual qvcom::HRESULT InsertItem(std::int32_t position, std::int32_t id, qvcom::Bstr name) = 0;
  virtual qvcom::HRESULT Clear() = 0;
  virtual qvcom::HRESULT DeleteItem(std::int32_t id) = 0;
  virtual qvcom::HRESULT get_Version(qvcom::Bstr* version) = 0;
  virtual qvcom::HRESULT get_ParentHWND(std::int32_t* window) = 0;
  virtual qvcom::HRESULT put_ParentHWND(std::int32_t window) = 0;
  virtual qvcom::HRESULT DbgCallMenuCommand(qvcom::Bstr text) = 0;
};

// Event of qvlPopupMenu: OnClick(command number as VT_I4).
struct IqvlPopupMenuEvents {
  static constexpr qvcom::IID iid = qvcom::MakeGuid("{2405E523-4859-41E9-A8AE-4F8AD3568090}");
  // Numbered from 1, because DISPID 0 is reserved in automation for an object's default member.
  static constexpr qvcom::DISPID kOnClick = 1;
};

// File, folder and message dialogs and two prompts; no events.
struct IqvlCommonDialogs : qvcom::IDispatch {
  static constexpr qvcom::IID iid = qvcom::MakeGuid("{884F41D1-B5F1-47FC-B151-1211496B1E2F}");
  using Base = qvcom::IDispatch;
  // The title comes first here, but after the start folder in the two file dialogs. All of them
  // are strings, so a wrong order compiles without complaint.
  virtual qvcom::HRESULT ShowOpenFolder(qvcom::Bstr title, qvcom::Bstr folder, qvcom::Bstr* chosen) = 0;
  virtual qvcom::HRESULT get_Version(qvcom::Bstr* version) = 0;
  virtual qvcom::HRESULT ShowOpenFile(qvcom::Bstr mask, std::int32_t index, qvcom::Bstr startFolder, qvcom::Bstr title,
                                      std::int32_t flags, qvcom::Bstr* file) = 0;
  // Has the same parameter list as ShowOpenFile, so one set of arguments serves both.
  virtual qvcom::HRESULT ShowSaveFile(qvcom::Bstr mask, std::int32_t index, qvcom::Bstr startFolder, qvcom::Bstr title,
                                      std::int32_t flags, qvcom::Bstr* file) = 0;
  // Can only be set: unlike the dialog and menu interfaces, this one offers no way to read the
  // window back.
  virtual qvcom::HRESULT put_ParentHWND(std::int32_t window) = 0;
  // Takes six strings in a row before the result, so only their order tells the captions, the
  // initial name and the message apart.
  virtual qvcom::HRESULT GetName(qvcom::Bstr title, qvcom::Bstr label, qvcom::Bstr okCaption, qvcom::Bstr cancelCaption,
                                 qvcom::Bstr name, qvcom::Bstr emptyMessage, qvcom::Bstr* result) = 0;
  // Takes a window of its own with each call, apart from the one set through put_ParentHWND.
  // Arguments and result are Variants, so they are not limited to strings.
  virtual qvcom::HRESULT ShowQVLDialog(std::int32_t window, qvcom::Bstr url, qvcom::Variant* arguments,
                                       qvcom::Bstr options, qvcom::Variant* result) = 0;
  virtual qvcom::HRESULT ShowAddAsDialog(qvcom::Bstr texts, qvcom::Bstr formats, qvcom::Bstr* result) = 0;
  // The user's answer is in the out parameter; the HRESULT only tells whether the call itself
  // worked.
  virtual qvcom::HRESULT ShowMessageDialog(qvcom::Bstr text, std::int32_t* answer) = 0;
  virtual qvcom::HRESULT SetName(qvcom::Bstr name) = 0;
  // Matches the method of the same name in IqvlDialog in its types, though its second parameter
  // has another name.
  virtual qvcom::HRESULT LinkLocale(const qvcom::Variant* locale, std::int32_t cookie, std::int32_t* result) = 0;
  virtual qvcom::HRESULT DbgSetFormatAsName(qvcom::Bstr name, qvcom::Bstr format) = 0;
};

struct IqvlCommonDialogsEvents {
  // There is an identifier but no event number, so a sink can ask for this interface but has no
  // event to handle.
  static constexpr qvcom::IID iid = qvcom::MakeGuid("{9D1F3650-C695-41B2-92C3-34CD9F3D24DC}");
};

// Files, settings, user, help and identifiers for pages; reports nothing.
struct IqvlUtils : qvcom::IDispatch {
  static constexpr qvcom::IID iid = qvcom::MakeGuid("{D68295E7-E307-4800-9EA7-EDFF53CAAF08}");
  using Base = qvcom::IDispatch;
  // The text is passed by pointer although the path is not, so a C++ caller needs a Bstr variable
  // for it and cannot pass a temporary.
  virtual qvcom::HRESULT WriteUTF8(qvcom::Bstr* text, qvcom::Bstr path, std::int32_t* result) = 0;
  // Gives back the data as a string and no type, so a caller cannot learn from it which type was
  // passed to RegSetValue.
  virtual qvcom::HRESULT RegGetValue(qvcom::Bstr key, qvcom::Bstr name, qvcom::Bstr* data) = 0;
  // The type stands between key and name, so the arguments do not line up with those of
  // RegGetValue.
  virtual qvcom::HRESULT RegSetValue(qvcom::Bstr key, std::int32_t type, qvcom::Bstr name, qvcom::Bstr data) = 0;
  virtual qvcom::HRESULT GetUserName(qvcom::Bstr* name) = 0;
  virtual qvcom::HRESULT Help(std::int32_t window, qvcom::Bstr file, std::int32_t command) = 0;
  virtual qvcom::HRESULT GetModulePath(qvcom::Variant* path) = 0;
  virtual qvcom::HRESULT GetErrorString(qvcom::Bstr* text) = 0;
  virtual qvcom::HRESULT GetCurrentLanguage(qvcom::Bstr* country) = 0;
  virtual qvcom::HRESULT CreateGUID(qvcom::Bstr* text) = 0;
};

// A list of named items for pages, each with an ID; optionally editable.
struct IqvlComboBox : qvcom::IDispatch {
  static constexpr qvcom::IID iid = qvcom::MakeGuid("{46846D1E-D566-4F98-B358-74B716996958}");
  using Base = qvcom::IDispatch;
  // Takes several items in a single string, whereas AddSingle takes one line.
  virtual qvcom::HRESULT AddComboBoxItems(qvcom::Bstr items) = 0;
  virtual qvcom::HRESULT AddSingle(qvcom::Bstr line) = 0;
  // The current item can be read and set in three ways, by ID, by position and by name. Remove,
  // Rename and FindItemPos go by ID, which stays usable when positions shift.
  virtual qvcom::HRESULT get_ComboBoxItemID(qvcom::Bstr* id) = 0;
  virtual qvcom::HRESULT put_ComboBoxItemID(qvcom::Bstr id) = 0;
  virtual qvcom::HRESULT get_ComboBoxItemPos(std::int32_t* position) = 0;
  virtual qvcom::HRESULT put_ComboBoxItemPos(std::int32_t position) = 0;
  virtual qvcom::HRESULT get_ComboBoxItemName(qvcom::Bstr* name) = 0;
  virtual qvcom::HRESULT put_ComboBoxItemName(qvcom::Bstr name) = 0;
  virtual qvcom::HRESULT get_ComboStyle(std::int32_t* style) = 0;
  virtual qvcom::HRESULT put_ComboStyle(std::int32_t style) = 0;
  virtual qvcom::HRESULT get_ComboWidth(std::int32_t* width) = 0;
  virtual qvcom::HRESULT put_ComboWidth(std::int32_t width) = 0;
  virtual qvcom::HRESULT get_ComboForbiddenChars(qvcom::Bstr* chars) = 0;
  virtual qvcom::HRESULT put_ComboForbiddenChars(qvcom::Bstr chars) = 0;
  virtual qvcom::HRESULT DelComboCurSelItem() = 0;
  virtual qvcom::HRESULT CleanComboBox() = 0;
  virtual qvcom::HRESULT get_ComboHWND(std::int32_t* created) = 0;
  // The setter stands before the getter here, unlike the other properties of this interface.
  // Sorting the two would swap their slots for compiled callers.
  virtual qvcom::HRESULT put_Disabled(std::int32_t disabled) = 0;
  virtual qvcom::HRESULT get_Disabled(std::int32_t* disabled) = 0;
  // A property put carries just one value, so the extra fire argument needs a method beside
  // put_ComboBoxItemName.
  virtual qvcom::HRESULT SetComboBoxItemName(qvcom::Bstr name, std::int32_t fire) = 0;
  virtual qvcom::HRESULT get_ComboLength(std::int32_t* length) = 0;
  virtual qvcom::HRESULT Remove(qvcom::Bstr id) = 0;
  virtual qvcom::HRESULT Rename(qvcom::Bstr id, qvcom::Bstr name) = 0;
  virtual qvcom::HRESULT FindItemPos(qvcom::Bstr id, std::int32_t* position) = 0;
};

// Events of qvlComboBox: OnComboCreate(a Boolean true), OnComboChange(name), OnTabPress().
struct IqvlComboBoxEvents {
  static constexpr qvcom::IID iid = qvcom::MakeGuid("{E4E9DD55-020B-4850-B493-5962FF784A95}");
  // The arguments differ from event to event, so a sink has to look at the number before it reads
  // any: OnTabPress brings none.
  static constexpr qvcom::DISPID kOnComboCreate = 1;
  static constexpr qvcom::DISPID kOnComboChange = 2;
  static constexpr qvcom::DISPID kOnTabPress = 3;
};

// A non-modal dialog that shows a page and hands it an argument.
struct IqvlWebDialog : qvcom::IDispatch {
  static constexpr qvcom::IID iid = qvcom::MakeGuid("{8864DA1E-CF03-460C-BEE8-090CD1453A2F}");
  using Base = qvcom::IDispatch;
  // The argument is const and there is no result parameter, so data goes only towards the page
  // through this call.
  virtual qvcom::HRESULT DlgCreate(std::int32_t owner, qvcom::Bstr url, qvcom::Bstr title, std::int32_t width,
                                   std::int32_t height, const qvcom::Variant* argument) = 0;
  virtual qvcom::HRESULT DlgDestroy() = 0;
};

struct IqvlWebDialogEvents {
  static constexpr qvcom::IID iid = qvcom::MakeGuid("{5F2F1E56-E3CD-409E-A827-707A51238CC7}");
};

// A single-line text field for pages, free text or a number.
struct IuicEditBox : qvcom::IDispatch {
  static constexpr qvcom::IID iid = qvcom::MakeGuid("{8AB97AC5-328C-46C4-97E4-191EF295074C}");
  using Base = qvcom::IDispatch;
  // The stock font property: whatever the page puts is kept and given back.
  virtual qvcom::HRESULT putref_Font(const qvcom::Variant& font) = 0;
  // Automation tells assignment by value from assignment by reference: in VBScript a plain
  // assignment leads here, while Set leads to putref_Font. Both forms are declared so that a page
  // can use either.
  virtual qvcom::HRESULT put_Font(const qvcom::Variant& font) = 0;
  virtual qvcom::HRESULT get_Font(qvcom::Variant* font) = 0;
  // The value is a string in both directions, also when the field is set to hold a number, so
  // callers convert it themselves.
  virtual qvcom::HRESULT SetValue(qvcom::Bstr value) = 0;
  virtual qvcom::HRESULT GetValue(qvcom::Bstr* value) = 0;
  virtual qvcom::HRESULT get_ValueType(std::int32_t* type) = 0;
  virtual qvcom::HRESULT put_ValueType(std::int32_t type) = 0;
  virtual qvcom::HRESULT get_IsDisabled(std::int32_t* disabled) = 0;
  virtual qvcom::HRESULT put_IsDisabled(std::int32_t disabled) = 0;
  virtual qvcom::HRESULT DbgTypeText(qvcom::Bstr text) = 0;
};

// Events of uicEditBox, without arguments.
struct IuicEditBoxEvents {
  static constexpr qvcom::IID iid = qvcom::MakeGuid("{A8E3D48D-DC27-4E32-BDF2-C52C47A8ADE5}");
  // The numbers follow no focus order: losing focus is 1 and gaining it is 3, with the change
  // event between them.
  static constexpr qvcom::DISPID kOnLostFocus = 1;
  static constexpr qvcom::DISPID kOnChange = 2;
  static constexpr qvcom::DISPID kOnSetFocus = 3;
};

// Each record holds the class identifier, the name with its version, the name without it, a
// description and the threading model. "Apartment" ties an object to the thread of its
// single-threaded apartment, so in COM calls from other threads are marshalled to it. This class
// spells its prefix with a capital Q, unlike the others, which matters wherever names are compared
// by case.
inline constexpr qvcom::ClassInfo kDialogClass{qvcom::MakeGuid("{82D5EC75-0409-49EE-AAF6-83E42BC39F47}"),
                                               u"QvlPopups.qvlDialog.1", u"QvlPopups.qvlDialog", u"qvlDialog Class",
                                               u"Apartment"};
inline constexpr qvcom::ClassInfo kPopupMenuClass{qvcom::MakeGuid("{FCA50DE9-AC9A-4849-BBB0-93AE89FF5A63}"),
                                                  u"qvlPopups.qvlPopupMenu.1", u"qvlPopups.qvlPopupMenu",
                                                  u"qvlPopupMenu Class", u"Apartment"};
inline constexpr qvcom::ClassInfo kCommonDialogsClass{qvcom::MakeGuid("{AAEA470C-1272-4EFD-8B04-17987A823B3C}"),
                                                      u"qvlPopups.qvlCommonDialogs.1", u"qvlPopups.qvlCommonDialogs",
                                                      u"qvlCommonDialogs Class", u"Apartment"};
// The 2 belongs to the class name and the version is the final .1, so "qvlPopups.qvlUtils2.1" is
// version 1 of qvlUtils2. The interface is still called IqvlUtils.
inline constexpr qvcom::ClassInfo kUtilsClass{qvcom::MakeGuid("{2384133A-FC2F-43FA-8DA5-6A60F0EBFE6A}"),
                                              u"qvlPopups.qvlUtils2.1", u"qvlPopups.qvlUtils2", u"qvlUtils2 Class",
                                              u"Apartment"};
inline constexpr qvcom::ClassInfo kEditBoxClass{qvcom::MakeGuid("{221914F3-F233-4BD5-BACE-1148391A20D8}"),
                                                u"qvlPopups.uicEditBox.1", u"qvlPopups.uicEditBox", u"uicEditBox Class",
                                                u"Apartment"};
// The combo box lives in the process's main apartment: no threading model.
inline constexpr qvcom::ClassInfo kComboBoxClass{qvcom::MakeGuid("{7BD2BF82-AA56-43D7-A5A8-C4369667E427}"),
                                                 u"qvlPopups.qvlComboBox.1", u"qvlPopups.qvlComboBox",
                                                 u"qvlComboBox Class", u""};
// Being inline, these constants can be included in many source files and remain one object in the
// program.
inline constexpr qvcom::ClassInfo kWebDialogClass{qvcom::MakeGuid("{ACEE5370-8CCD-499D-80E4-B91DE85DDEC8}"),
                                                  u"qvlPopups.qvlWebDialog.1", u"qvlPopups.qvlWebDialog",
                                                  u"qvlWebDialog Class", u"Apartment"};
