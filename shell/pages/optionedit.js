// The option file as a page edits it. It is read through the option-file
// update (the interface scripts qvlBatch runs, so the text is the one the
// current version reads), changed in the page's own copy of the document,
// and written back whole, in UTF-8, when the user saves. Processing takes
// the copy as it stands, so a run uses what the page shows.
//
//   var edit = OptionEdit.open(path);   // throws Error with the reason
//   edit.setScript(text); edit.renameUserParam(id, name); ...
//   edit.changed                        // edits not yet saved
//   edit.saveTo(path)                   // "" or why it failed
//   edit.engineDocument()               // the copy for the engine
var OptionEdit = (function () {
  // In the order qvlBatch joins them.
  var UPDATE_SCRIPTS = ["domFundamental.js", "qvlConsoleScript.js", "qveConstants.js", "domNotifications.js",
    "domOptfileAux.js", "domOptfileL2.js", "domOptfileL2Commands.js", "domOptfileL2Structures.js",
    "domOptfileL2Tables.js", "domOptfileL2Format.js", "domOptfileL2Config.js", "domOptfileL2Params.js",
    "domOptfileL1.js", "domOptfileL1Script.js", "domChangeManager.js", "domOptfileFactories.js",
    "domOptfileVisitor.js", "domOptfile.js", "domParamList.js", "domCommandList.js", "uilItemFinder.js",
    "qvlApplicationOptions.js", "qvlOptBaseLib.js", "qveVersionReading3018.js", "qvlGeneralShared.js"];
  var EDITOR_VERSION = "3,0,2,5";
  var PARAMETERS = ["qvl:user-param", "qvl:param", "qvl:user-group", "qvl:group"];

  function elements(doc, name) { return Array.prototype.slice.call(doc.getElementsByTagName(name)); }
  function byId(doc, names, id) {
    for (var n = 0; n < names.length; ++n) {
      var list = elements(doc, names[n]);
      for (var i = 0; i < list.length; ++i) if (list[i].getAttribute("id") == id) return list[i];
    }
    return null;
  }
  function folderOf(path) { return String(path).replace(/[\/\\][^\/\\]*$/, ""); }

  // The option file's text as the update gives it.
  function updatedText(path) {
    if (typeof update_file != "function") throw new Error("The option-file update scripts are missing.");
    try {
      return String(update_file(path, EDITOR_VERSION, folderOf(path)));
    } catch (e) {
      throw new Error(String(e && e.message || e));
    }
  }

  function Edit(path, text) {
    var doc = new DOMParser().parseFromString(text, "text/xml");
    var error = doc.getElementsByTagName("parsererror")[0];
    if (!doc.documentElement || error)
      throw new Error("'" + path + "' is not an option file: " + (error ? error.textContent : ""));
    this.path = String(path);
    this.doc = doc;
    this.changed = false;
    this.onchange = function () {};
  }
  Edit.prototype.touch = function () {
    this.changed = true;
    this.onchange(this);
  };
  Edit.prototype.scriptElement = function () { return elements(this.doc, "qvl:script")[0] || null; };
  Edit.prototype.script = function () {
    var element = this.scriptElement();
    return element ? String(element.textContent) : "";
  };
  Edit.prototype.scriptLanguage = function () {
    var element = this.scriptElement();
    return element && element.getAttribute("language") || "JScript";
  };
  // The script as the editor shows it; an option file without one gets one.
  Edit.prototype.setScript = function (text) {
    // The editor ends lines with CR LF; a parsed document holds LF alone.
    text = String(text).replace(/\r\n?/g, "\n");
    var element = this.scriptElement();
    if (!element) {
      if (!text) return;
      element = this.doc.createElementNS(this.doc.documentElement.namespaceURI, "qvl:script");
      element.setAttribute("language", "JScript");
      this.doc.documentElement.appendChild(element);
    }
    if (String(element.textContent) == text) return;
    element.textContent = text;
    this.touch();
  };
  // A user parameter or group takes its shown name from its "name"
  // attribute; false when there is no such node of the user's.
  Edit.prototype.renameUserParam = function (id, name) {
    var element = byId(this.doc, ["qvl:user-param", "qvl:user-group"], id);
    if (!element) return false;
    if (element.getAttribute("name") == name) return true;
    element.setAttribute("name", String(name));
    this.touch();
    return true;
  };
  // A node of the user's taken out: a user command, parameter or group.
  Edit.prototype.deleteUserNode = function (id) {
    var element = byId(this.doc, ["qvl:user-command", "qvl:user-param", "qvl:user-group"], id);
    if (!element) return false;
    element.parentNode.removeChild(element);
    this.touch();
    return true;
  };
  // A command's state as the outline numbers it: 0 inactive, 1 active, 2 disallowed.
  Edit.prototype.setCommandState = function (code, state) {
    var element = byId(this.doc, ["qvl:command", "qvl:user-command"], code);
    if (!element) return false;
    var before = element.getAttribute("state");
    if (state == 0) element.setAttribute("state", "inactive");
    else if (state == 2) element.setAttribute("state", "disallowed");
    else element.removeAttribute("state");
    if (element.getAttribute("state") != before) this.touch();
    return true;
  };
  // A parameter's or group's initial value: "" when it has none, null when
  // there is no such parameter.
  Edit.prototype.initialValue = function (id) {
    var element = byId(this.doc, PARAMETERS, id);
    if (!element) return null;
    var value = elements(element, "qvl:init-value")[0];
    return value ? String(value.textContent) : "";
  };
  Edit.prototype.setInitialValue = function (id, text) {
    var element = byId(this.doc, PARAMETERS, id);
    if (!element) return false;
    var value = elements(element, "qvl:init-value")[0];
    if (!value) {
      value = this.doc.createElementNS(this.doc.documentElement.namespaceURI, "qvl:init-value");
      element.insertBefore(value, element.firstChild);
    }
    if (String(value.textContent) != String(text)) {
      value.textContent = String(text);
      this.touch();
    }
    return true;
  };
  // The whole text; the file is written in UTF-8, so it says so.
  // The document keeps no line breaks between its top-level nodes (the
  // comments before the root): each goes on a line of its own.
  Edit.prototype.text = function () {
    var serializer = new XMLSerializer(), parts = ['<?xml version="1.0" encoding="UTF-8"?>'];
    for (var node = this.doc.firstChild; node; node = node.nextSibling) parts.push(serializer.serializeToString(node));
    return parts.join("\n") + "\n";
  };
  // Writes the text to `path`, which then is the edit's file. Answers "" or
  // why the file was not written.
  Edit.prototype.saveTo = function (path) {
    var utils = new ActiveXObject("qvlPopups.qvlUtils2");
    if (!Number(utils.WriteUTF8(this.text(), String(path)))) return String(utils.GetErrorString() || "unknown error");
    this.path = String(path);
    this.changed = false;
    this.onchange(this);
    return "";
  };
  // The program's document of the text, for the engine.
  Edit.prototype.engineDocument = function () {
    var doc = new ActiveXObject("Msxml2.DOMDocument.4.0");
    doc.async = false;
    if (!doc.loadXML(this.text())) throw new Error(String(doc.parseError.reason));
    return doc;
  };

  // The update scripts come after this file, before the page's own script.
  for (var i = 0; i < UPDATE_SCRIPTS.length; ++i)
    document.write('<script src="scripts/' + UPDATE_SCRIPTS[i] + '"><\/script>');

  return {
    open: function (path) { return new Edit(path, updatedText(path)); },
    UPDATE_SCRIPTS: UPDATE_SCRIPTS
  };
})();
