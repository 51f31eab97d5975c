// A module whose only purpose is to carry a file version of its own.
extern "C" int qv_versioned_module_entry() { return 17; }
