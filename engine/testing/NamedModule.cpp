// An empty module that tests load under chosen file names: a style takes its
// id, folder and text names from the file name of the module it lives in.
extern "C" __attribute__((visibility("default"))) int NamedModuleMarker() { return 1; }
