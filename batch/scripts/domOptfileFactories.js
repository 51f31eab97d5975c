// One of the scripts that bring an option file up to date. Option files of
// this version need nothing from it; it stays so that the set is whole.
