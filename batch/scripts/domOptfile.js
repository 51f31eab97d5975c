// Part of the scripts that bring an option file up to date. Option files of
// this version need nothing from this part; it is kept so the set is whole.
