// The shell's heap is jemalloc's, set up here to take its memory in
// transparent huge pages.
//
// Opening a big file builds its whole image at once: a deck of 200 000 lines
// becomes a text document of some 50 MB, made of a few hundred thousand small
// pieces. In 4 KB pages the first touch of every page is a page fault, and on
// a virtual machine a fault costs about as much as laying out a line; in
// 2 MB pages the faults all but vanish. The C library's heap takes huge pages
// only when told so in the environment before the program starts, which a
// program cannot do for itself; jemalloc reads its settings from this string
// at its first allocation. A shell built without jemalloc leaves the string
// unread.

extern "C" {

// Read by jemalloc by this name; the library's own default is a weak one.
extern const char* malloc_conf;
const char* malloc_conf = "thp:always,metadata_thp:always";

}
