// Shared helpers for the test executables live beside this file.
namespace slumride_test_support_anchor {
int linked = 0;
}
