// Reading files, for the scripts that bring an option file up to date.

// The text of a file, or null when it cannot be read.
function readTextFile(path) {
  var fso = new ActiveXObject("Scripting.FileSystemObject");
  if (!fso.FileExists(path)) return null;
  var stream = fso.OpenTextFile(path, 1);
  var text = stream.ReadAll();
  stream.Close();
  return text;
}
