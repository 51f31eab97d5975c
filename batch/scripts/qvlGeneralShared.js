// The entry the batch program calls, of the scripts that bring an option
// file up to date.

// The option file at `path` as this version (`version`, "3,0,2,5") reads
// it. `folder` holds the translations. Option files of this version are
// returned as they stand.
function update_file(path, version, folder) {
  var text = readTextFile(path);
  if (text == null) throw new Error("Cannot read option file '" + path + "'");
  if (!isCurrentOptionFile(text)) throw new Error("'" + path + "' is not an option file");
  return text;
}
