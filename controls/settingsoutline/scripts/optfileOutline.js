// The option-file page's work for the outline, in a stand-in of ours: the
// option file's elements read by name and handed to the outline control as
// its node lists. The control itself never reads the option file.
//
// In a web page every read of the program's document is a message to the
// program and back, so the page takes the document's text in one read and
// walks its own copy; where the script runs without a browser (in the
// program's script layer) it walks the document it was given.
//
//   fill_outline(document, outline)
//     document: the option file loaded through the XML layer
//     outline:  a QvlSettingsOutline.optTreeControl after its LinkLocale

// The command groups of the standard commands (indexes of the outline's
// command groups); every other standard command is "General" (6).
var OUTLINE_COMMAND_GROUPS = {
  0: "BR RM LM OR OS MM",
  1: "LF LT ON OF CO CR",
  2: "CI KC JC IC LC CM EC SB SM",
  3: "CS CD CE CB CT CA CH CG BA BB BC BD BE SA SC SD SF SG SH SI SJ SK SL CY EY",
  4: "MN MF",
  5: "OT OC"
};
var OUTLINE_GENERAL_GROUP = 6, OUTLINE_USER_GROUP = 7;
// The parameter groups the page uses.
var OUTLINE_GENERAL_PARAMS = 0, OUTLINE_WORKPLANE_PARAMS = 3, OUTLINE_AXIS_PARAMS = 10, OUTLINE_USER_PARAMS = 11;
// The engine's built-in text registers: their parameters are texts.
var OUTLINE_TEXT_REGISTERS = "OI PP ST SP TS TT PA TP PG MN VA CN CS QV FV AU UC CM CR LM VB VC SF NC WN WI PC DN " +
  "EU WU CD CT DV";

var outline_filled = [];

function outline_word_table(words) {
  var table = {}, list = words.split(" ");
  for (var i = 0; i < list.length; ++i) table[list[i]] = true;
  return table;
}

function outline_command_group(code) {
  for (var group in OUTLINE_COMMAND_GROUPS)
    if (outline_word_table(OUTLINE_COMMAND_GROUPS[group])[code]) return Number(group);
  return OUTLINE_GENERAL_GROUP;
}

// The document to walk: a copy of the page's own when the page can parse
// one; a document of the page's own as it is.
function outline_local_document(document) {
  if (typeof DOMParser != "function" || typeof document.xml != "string") return document;
  var copy = new DOMParser().parseFromString(String(document.xml), "text/xml");
  return copy.documentElement && copy.getElementsByTagName("parsererror").length == 0 ? copy : document;
}

// A node's text: the program's documents call it text, the browser's textContent.
function outline_text(node) {
  var text = node.text;
  return String(text === undefined ? node.textContent : text);
}

function outline_attribute(node, name) {
  var value = node.getAttribute(name);
  return value === null || value === undefined ? "" : String(value);
}

// The element children of a node, in order.
function outline_children(node) {
  var out = [], list = node.childNodes;
  for (var i = 0; i < list.length; ++i) {
    var child = list.item(i);
    if (String(child.nodeName).charAt(0) != "#") out.push(child);
  }
  return out;
}

// Every element of the document by its name, in document order.
function outline_collect(node, found) {
  var children = outline_children(node);
  for (var i = 0; i < children.length; ++i) {
    var name = String(children[i].nodeName);
    (found[name] = found[name] || []).push(children[i]);
    outline_collect(children[i], found);
  }
  return found;
}

function outline_block_line(command, user) {
  var code = outline_attribute(command, "id");
  var state = outline_attribute(command, "state");
  var group = user ? OUTLINE_USER_GROUP : outline_command_group(code);
  return [code, code, group, user ? 1 : 0, state == "inactive" ? 0 : state == "disallowed" ? 2 : 1].join("|");
}

function outline_param_line(param, textRegisters) {
  var name = String(param.nodeName), id = outline_attribute(param, "id");
  var user = name == "qvl:user-param" || name == "qvl:user-group";
  var group = user ? OUTLINE_USER_PARAMS : OUTLINE_GENERAL_PARAMS, kind = 4;
  if (name == "qvl:group" || name == "qvl:user-group") kind = 6;
  else if (param.getAttribute("axis") !== null) { kind = 8; group = OUTLINE_AXIS_PARAMS; }
  else if (param.getAttribute("wp-axis") !== null) { kind = 9; group = OUTLINE_WORKPLANE_PARAMS; }
  var numeric = outline_attribute(param, "type") != "s" && !textRegisters[id];
  var label = user ? outline_attribute(param, "name") || id : id;
  return [id, label, group, user ? 1 : 0, kind, numeric ? 1 : 0].join("|");
}

// "function|line|name|" for each function the script declares.
function outline_script_functions(scripts) {
  var entries = [];
  for (var i = 0; i < scripts.length; ++i) {
    var text = outline_text(scripts[i]), pattern = /function\s+([A-Za-z_$][\w$]*)\s*\(/g, match;
    while ((match = pattern.exec(text)) !== null) {
      var line = text.substring(0, match.index).split("\n").length;
      entries.push("function|" + line + "|" + match[1] + "|");
    }
  }
  return entries.join("");
}

function fill_outline(document, outline) {
  // From the root element: the document objects pages get differ in what
  // else they offer.
  var found = outline_collect(outline_local_document(document).documentElement, {});
  var list = function (name) { return found[name] || []; };
  var i;
  outline.EnableRedraw = 0;
  var again = false;
  for (i = 0; i < outline_filled.length; ++i) if (outline_filled[i] === outline) again = true;
  if (again) {
    outline.ResetNodesStates();
    outline.AddNode("Default format", "0", 7);
  } else {
    outline_filled.push(outline);
  }

  var blocks = [];
  var commands = list("qvl:command"), userCommands = list("qvl:user-command");
  for (i = 0; i < commands.length; ++i) blocks.push(outline_block_line(commands[i], false));
  for (i = 0; i < userCommands.length; ++i) blocks.push(outline_block_line(userCommands[i], true));
  if (blocks.length) outline.LinkBlockList(blocks.join("\n"));

  var params = [], textRegisters = outline_word_table(OUTLINE_TEXT_REGISTERS);
  var formats = list("qvl:format");
  for (i = 0; i < formats.length; ++i) {
    var members = outline_children(formats[i]);
    for (var j = 0; j < members.length; ++j) {
      var kind = String(members[j].nodeName);
      if (kind == "qvl:param" || kind == "qvl:user-param" || kind == "qvl:group" || kind == "qvl:user-group")
        params.push(outline_param_line(members[j], textRegisters));
    }
  }
  if (params.length) outline.LinkParamList(params.join("\n"));

  // The first format is the Default format the outline has.
  for (i = 1; i < formats.length; ++i) outline.AddNode("Format " + i, String(i), 7);
  var structures = list("qvl:structure");
  for (i = 0; i < structures.length; ++i) {
    var id = outline_attribute(structures[i], "id");
    outline.AddNode(id, id, 2);
  }
  var tables = list("qvl:table");
  for (i = 0; i < tables.length; ++i)
    outline.AddNode(outline_attribute(tables[i], "name"), outline_attribute(tables[i], "id"), 12);
  outline.set_script_nodes_list(outline_script_functions(list("qvl:script")));

  outline.EnableRedraw = 1;
  outline.Collapse = 0;
}
