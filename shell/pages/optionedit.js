// The option file as a page edits it. It is read through the option-file
// update (the interface scripts qvlBatch runs, so the text is the one the
// current version reads), and each edit changes both the page's document
// and the file's own text, in place: a save writes that text back in the
// file's own encoding, with its line ends, its escapes and everything not
// edited as it was. Processing takes the text as it stands, so a run uses
// what the page shows.
//
//   var edit = OptionEdit.open(path);   // throws Error with the reason
//   edit.setScript(text); edit.renameUserParam(id, name); ...
//   edit.canUndo(), edit.undo()         // the outline's edits taken back, newest first
//   edit.canRedo(), edit.redo()         // ... and made again, until another edit
//   edit.changed                        // the page is not what its file holds
//   edit.saveTo(path)                   // "" or why it failed
//   edit.runText()                      // the text for a run
//   edit.changedOnDisk()                // the file is not what the page read or wrote
//   edit.goneFromDisk()                 // ... because there is no file at its name any more
//   edit.declineDisk(), diskDeclined()  // that change left as it is, and still the file's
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
  // The document of a file's text. A file saved with a byte-order mark has
  // it before its declaration, where the parser takes none: the text keeps
  // it (a save writes it back), the parser is given what follows it.
  function parse(text) { return new DOMParser().parseFromString(String(text).replace(/^\uFEFF/, ""), "text/xml"); }

  // The option file's text as the update gives it.
  function updatedText(path) {
    if (typeof update_file != "function") throw new Error("The option-file update scripts are missing.");
    try {
      return String(update_file(path, EDITOR_VERSION, folderOf(path)));
    } catch (e) {
      throw new Error(String(e && e.message || e));
    }
  }

  // The file's text as it is on disk now, or null. A file there that is not
  // read as text (another encoding, changing as it is read) is told by why,
  // after a character no text read holds: it equals no text.
  function diskText(path) {
    var fso = new ActiveXObject("Scripting.FileSystemObject");
    if (!fso.FileExists(path)) return null;
    try {
      return String(fso.OpenTextFile(path, 1).ReadAll());
    } catch (e) {
      return "\uFFFF" + String(e && e.message || e);
    }
  }

  // Where each element of `text` stands, in document order: its start tag
  // [s0, s1) and its end tag [e0, e1) (both at s1 for an empty element).
  function scan(text) {
    var out = [], open = [], i = 0, n = text.length;
    function skip(from, end) { var at = text.indexOf(end, from); return at < 0 ? n : at + end.length; }
    while (i < n) {
      var lt = text.indexOf("<", i);
      if (lt < 0) break;
      if (text.substr(lt, 4) == "<!--") { i = skip(lt + 4, "-->"); continue; }
      if (text.substr(lt, 9) == "<![CDATA[") { i = skip(lt + 9, "]]>"); continue; }
      if (text.substr(lt, 2) == "<?") { i = skip(lt + 2, "?>"); continue; }
      if (text.substr(lt, 2) == "<!") {
        var depth = 0;
        for (i = lt + 2; i < n; ++i) {
          var d = text.charAt(i);
          if (d == "[") ++depth;
          else if (d == "]") --depth;
          else if (d == ">" && depth <= 0) break;
        }
        ++i;
        continue;
      }
      var j = lt + 1, quote = "";
      for (; j < n; ++j) {
        var c = text.charAt(j);
        if (quote) { if (c == quote) quote = ""; }
        else if (c == '"' || c == "'") quote = c;
        else if (c == ">") break;
      }
      if (text.charAt(lt + 1) == "/") {
        var closed = open.pop();
        if (closed) { closed.e0 = lt; closed.e1 = j + 1; }
      } else {
        var element = { s0: lt, s1: j + 1, e0: j + 1, e1: j + 1, empty: text.charAt(j - 1) == "/" };
        out.push(element);
        if (!element.empty) open.push(element);
      }
      i = j + 1;
    }
    return out;
  }
  function escapeText(text, gt) {
    text = String(text).replace(/&/g, "&amp;").replace(/</g, "&lt;");
    return gt ? text.replace(/>/g, "&gt;") : text.replace(/\]\]>/g, "]]&gt;");
  }
  function escapeAttribute(text, quote) {
    text = String(text).replace(/&/g, "&amp;").replace(/</g, "&lt;");
    return quote == '"' ? text.replace(/"/g, "&quot;") : text.replace(/'/g, "&apos;");
  }
  function unescapeText(text) {
    return String(text).replace(/&(#x[0-9a-fA-F]+|#[0-9]+|lt|gt|amp|quot|apos);/g, function (all, name) {
      if (name.charAt(0) == "#")
        return String.fromCharCode(name.charAt(1) == "x" ? parseInt(name.substr(2), 16) : parseInt(name.substr(1), 10));
      return { lt: "<", gt: ">", amp: "&", quot: '"', apos: "'" }[name];
    });
  }
  // The raw lines of `raw` (element content) kept where their text stays,
  // the others written anew: an edit changes only the lines it changed.
  function mergeLines(raw, text, lineEnd) {
    var cdata = /^<!\[CDATA\[([\s\S]*)\]\]>$/.exec(raw);
    if (cdata && cdata[1].indexOf("]]>") >= 0) cdata = null;
    var inner = cdata ? cdata[1] : raw;
    if (!cdata && inner.indexOf("<") >= 0) return escapeText(text, false).replace(/\n/g, lineEnd);
    var rawLines = inner.split(/\r\n|\n|\r/), newLines = String(text).split("\n");
    var decoded = rawLines.map(function (line) { return cdata ? line : unescapeText(line); });
    // Written as the file writes ">": escaped only where it never stands bare.
    var gt = !cdata && inner.indexOf("&gt;") >= 0 && inner.indexOf(">") < 0;
    var first = 0, last = 0;
    while (first < rawLines.length && first < newLines.length && decoded[first] == newLines[first]) ++first;
    while (last < rawLines.length - first && last < newLines.length - first &&
           decoded[rawLines.length - 1 - last] == newLines[newLines.length - 1 - last]) ++last;
    var lines = rawLines.slice(0, first);
    for (var i = first; i < newLines.length - last; ++i)
      lines.push(cdata ? newLines[i].replace(/\]\]>/g, "]]]]><![CDATA[>") : escapeText(newLines[i], gt));
    lines = lines.concat(rawLines.slice(rawLines.length - last));
    var merged = lines.join(lineEnd);
    return cdata ? "<![CDATA[" + merged + "]]>" : merged;
  }

  function Edit(path, text) {
    var doc = parse(text);
    var error = doc.getElementsByTagName("parsererror")[0];
    if (!doc.documentElement || error) {
      // The parser's own words are in its report's first block; the rest is the browser's framing.
      var words = error ? error.getElementsByTagName("div")[0] || error : null;
      throw new Error("'" + path + "' is not an option file: " + (words ? String(words.textContent).trim() : ""));
    }
    this.path = String(path);
    this.doc = doc;
    this.source = String(text);
    this.onDisk = diskText(path);
    var declared = /^\uFEFF?<\?xml[^>]*?encoding\s*=\s*["']([^"']*)["']/.exec(this.source);
    this.encoding = declared ? declared[1] : "UTF-8";
    this.lineEnd = /\r\n/.test(this.source) ? "\r\n" : "\n";
    // The text the file holds as far as the page knows: null once the file
    // on disk is no longer the page's (gone, or kept over another change).
    this.saved = this.source;
    this.history = [];
    this.redone = [];
    this.onchange = function () {};
  }
  // Unsaved is whatever differs from what was read or last saved, however
  // the page got there (an undo after a save included), and a page whose
  // file went away since: nothing on disk holds its version.
  Object.defineProperty(Edit.prototype, "changed", {
    get: function () {
      if (this.saved === null || this.source !== this.saved) return true;
      return this.onDisk !== null && !new ActiveXObject("Scripting.FileSystemObject").FileExists(this.path);
    }
  });
  Edit.prototype.touch = function () { this.onchange(this); };
  // The text before an edit, for undo; a new edit ends what redo could make again.
  Edit.prototype.remember = function () {
    this.history.push(this.source);
    this.redone = [];
  };
  Edit.prototype.canUndo = function () { return this.history.length > 0; };
  Edit.prototype.canRedo = function () { return this.redone.length > 0; };
  // The text from one stack put back, the current one kept on the other.
  Edit.prototype.restore = function (from, to) {
    if (!from.length) return false;
    to.push(this.source);
    this.source = from.pop();
    this.doc = parse(this.source);
    this.onchange(this);
    return true;
  };
  // The last remembered edit taken back; false when there is none.
  Edit.prototype.undo = function () { return this.restore(this.history, this.redone); };
  // The last edit taken back made again; false when there is none.
  Edit.prototype.redo = function () { return this.restore(this.redone, this.history); };
  // Where an element of the document stands in the text (before it changes).
  Edit.prototype.span = function (element) {
    var index = Array.prototype.indexOf.call(this.doc.getElementsByTagName("*"), element);
    return scan(this.source)[index];
  };
  Edit.prototype.splice = function (from, to, text) {
    this.source = this.source.substring(0, from) + text + this.source.substring(to);
  };
  // An attribute's value in the element's start tag, or the attribute
  // taken out (value null).
  Edit.prototype.setAttributeText = function (element, name, value) {
    var at = this.span(element), tag = this.source.substring(at.s0, at.s1);
    var found = new RegExp("(\\s+)" + name.replace(/[.:]/g, "\\$&") + "\\s*=\\s*(\"[^\"]*\"|'[^']*')").exec(tag);
    if (value === null) {
      if (found) tag = tag.substring(0, found.index) + tag.substring(found.index + found[0].length);
    } else if (found) {
      var quote = found[2].charAt(0), end = found.index + found[0].length;
      tag = tag.substring(0, end - found[2].length) + quote + escapeAttribute(value, quote) + quote + tag.substring(end);
    } else {
      var close = tag.length - (at.empty ? 2 : 1);
      while (close > 0 && /\s/.test(tag.charAt(close - 1))) --close;
      tag = tag.substring(0, close) + " " + name + '="' + escapeAttribute(value, '"') + '"' + tag.substring(close);
    }
    this.splice(at.s0, at.s1, tag);
  };
  // The element's content as raw text (an empty element gets an end tag).
  Edit.prototype.setContentText = function (element, raw) {
    var at = this.span(element);
    if (!at.empty) { this.splice(at.s1, at.e0, raw); return; }
    var tag = this.source.substring(at.s0, at.s1).replace(/\s*\/>$/, ">");
    this.splice(at.s0, at.s1, tag + raw + "</" + element.nodeName + ">");
  };
  // The element taken out, with its line when it stands alone on it.
  Edit.prototype.removeText = function (element) {
    var at = this.span(element), from = at.s0, to = at.e1, text = this.source;
    var lineStart = from;
    while (lineStart > 0 && /[ \t]/.test(text.charAt(lineStart - 1))) --lineStart;
    var lineEnd = to;
    while (lineEnd < text.length && /[ \t]/.test(text.charAt(lineEnd))) ++lineEnd;
    var before = lineStart == 0 || /[\r\n]/.test(text.charAt(lineStart - 1));
    if (before && text.substr(lineEnd, 2) == "\r\n") { from = lineStart; to = lineEnd + 2; }
    else if (before && /[\r\n]/.test(text.charAt(lineEnd))) { from = lineStart; to = lineEnd + 1; }
    this.splice(from, to, "");
  };
  // Markup put in as the element's first child, laid out as its children are.
  Edit.prototype.insertFirstText = function (parent, markup) {
    var at = this.span(parent);
    if (at.empty) { this.setContentText(parent, markup); return; }
    var indent = /^\s*/.exec(this.source.substring(at.s1, at.e0))[0];
    this.splice(at.s1, at.s1, indent + markup);
  };
  // Markup put in as the element's last child, on a line of its own.
  Edit.prototype.appendText = function (parent, markup) {
    var at = this.span(parent), text = this.source, lineStart = at.e0;
    while (lineStart > at.s1 && /[ \t]/.test(text.charAt(lineStart - 1))) --lineStart;
    if (lineStart > at.s1 && /[\r\n]/.test(text.charAt(lineStart - 1)))
      this.splice(lineStart, lineStart, markup + this.lineEnd);
    else
      this.splice(at.e0, at.e0, this.lineEnd + markup + this.lineEnd);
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
      this.appendText(this.doc.documentElement,
                      '<qvl:script language="JScript">' + escapeText(text, false).replace(/\n/g, this.lineEnd) + "</qvl:script>");
      element = this.doc.createElementNS(this.doc.documentElement.namespaceURI, "qvl:script");
      element.setAttribute("language", "JScript");
      this.doc.documentElement.appendChild(element);
      element.textContent = text;
      this.touch();
      return;
    }
    if (String(element.textContent) == text) return;
    var at = this.span(element);
    this.setContentText(element, mergeLines(at.empty ? "" : this.source.substring(at.s1, at.e0), text, this.lineEnd));
    element.textContent = text;
    this.touch();
  };
  // A user parameter or group takes its shown name from its "name"
  // attribute; false when there is no such node of the user's.
  Edit.prototype.renameUserParam = function (id, name) {
    var element = byId(this.doc, ["qvl:user-param", "qvl:user-group"], id);
    if (!element) return false;
    if (element.getAttribute("name") == name) return true;
    this.remember();
    this.setAttributeText(element, "name", String(name));
    element.setAttribute("name", String(name));
    this.touch();
    return true;
  };
  // A node of the user's taken out: a user command, parameter or group.
  Edit.prototype.deleteUserNode = function (id) {
    var element = byId(this.doc, ["qvl:user-command", "qvl:user-param", "qvl:user-group"], id);
    if (!element) return false;
    this.remember();
    this.removeText(element);
    element.parentNode.removeChild(element);
    this.touch();
    return true;
  };
  // A command's state as the outline numbers it: 0 inactive, 1 active, 2 disallowed.
  Edit.prototype.setCommandState = function (code, state) {
    var element = byId(this.doc, ["qvl:command", "qvl:user-command"], code);
    if (!element) return false;
    var before = element.getAttribute("state");
    var after = state == 0 ? "inactive" : state == 2 ? "disallowed" : null;
    if (after == before) return true;
    this.remember();
    this.setAttributeText(element, "state", after);
    if (after) element.setAttribute("state", after);
    else element.removeAttribute("state");
    this.touch();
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
    if (value && String(value.textContent) == String(text)) return true;
    this.remember();
    if (!value) {
      this.insertFirstText(element, "<qvl:init-value>" + escapeText(text, false) + "</qvl:init-value>");
      value = this.doc.createElementNS(this.doc.documentElement.namespaceURI, "qvl:init-value");
      element.insertBefore(value, element.firstChild);
    } else {
      this.setContentText(value, escapeText(text, false));
    }
    value.textContent = String(text);
    this.touch();
    return true;
  };
  // The whole text, as the file will hold it.
  Edit.prototype.text = function () { return this.source; };
  // The text a run reads: the program's runner writes it in UTF-8.
  Edit.prototype.runText = function () {
    return this.source.replace(/^(\uFEFF?<\?xml[^>]*?encoding\s*=\s*["'])[^"']*(["'])/, "$1UTF-8$2");
  };
  // True when the file on disk is no longer what the page read or wrote.
  Edit.prototype.changedOnDisk = function () { return diskText(this.path) !== this.onDisk; };
  // True when the page read or wrote the file and nothing stands at its
  // name now (moved or deleted): there is nothing to read again.
  Edit.prototype.goneFromDisk = function () { return this.onDisk !== null && diskText(this.path) === null; };
  // The file as it is on disk from now on counts as the page's (kept edits
  // are saved over it).
  Edit.prototype.keepOverDisk = function () {
    this.onDisk = diskText(this.path);
    this.saved = null;
    this.declined = undefined;
    this.touch();
  };
  // The user left the other program's change as it is for now: true while
  // the file on disk is still that change.
  Edit.prototype.declineDisk = function () { this.declined = diskText(this.path); };
  Edit.prototype.diskDeclined = function () {
    return this.declined !== undefined && diskText(this.path) === this.declined;
  };
  // Writes the text to `path`, in the file's encoding, which then is the
  // edit's file. Answers "" or why the file was not written.
  Edit.prototype.saveTo = function (path) {
    var error = "";
    if (/^utf-?8$/i.test(this.encoding)) {
      var utils = new ActiveXObject("qvlPopups.qvlUtils2");
      if (!Number(utils.WriteUTF8(this.source, String(path)))) error = String(utils.GetErrorString() || "unknown error");
    } else {
      error = String(new ActiveXObject("Quorvel.TextFileWriter").Write(this.source, String(path), this.encoding));
    }
    if (error) return error;
    this.path = String(path);
    this.onDisk = diskText(this.path);
    this.declined = undefined;
    this.saved = this.source;
    this.onchange(this);
    return "";
  };

  // The update scripts come after this file, before the page's own script.
  for (var i = 0; i < UPDATE_SCRIPTS.length; ++i)
    document.write('<script src="scripts/' + UPDATE_SCRIPTS[i] + '"><\/script>');

  return {
    open: function (path) { return new Edit(path, updatedText(path)); },
    UPDATE_SCRIPTS: UPDATE_SCRIPTS
  };
})();
