// Which version wrote an option file, for the scripts that bring an option
// file up to date.

// True when the option file's text needs no conversion: it is not an option
// file document at all (the caller reports what is wrong with it), or it
// is one of this version.
function isCurrentOptionFile(text) {
  var doc = new ActiveXObject("Msxml2.DOMDocument.4.0");
  doc.async = false;
  if (!doc.loadXML(text)) return true;
  var root = doc.documentElement;
  return root == null || root.baseName == "option-file";
}
