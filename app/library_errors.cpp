// How the C++ library's containers and strings report a failure inside
// setup.exe. The library's own versions of these functions build
// std::length_error and its relatives around a reference-counted copy of the
// message, which links a second string implementation and a formatter into
// the program. These definitions replace that whole group at link time (they
// are only linked into setup.exe, and every function of the group is defined
// here, so the library's copy is never pulled in):
//   - the allocation and cast failures throw their usual types;
//   - the failures that carry a message throw LibraryFailure, a
//     std::exception whose what() is the library's message text (for the
//     formatted out-of-range report, its pattern).
// Nothing in the launcher catches those types by name; a catch (...) or a
// catch (const std::exception&) still sees them.
#include <exception>
#include <new>
#include <typeinfo>

namespace {

class LibraryFailure final : public std::exception {
public:
    // `message` is a string literal of the library: it outlives the throw.
    explicit LibraryFailure(const char* message) noexcept : message_(message) {}
    const char* what() const noexcept override { return message_; }

private:
    const char* message_;
};

} // namespace

namespace std {

void __throw_bad_alloc() {
    throw bad_alloc();
}
void __throw_bad_array_new_length() {
    throw bad_array_new_length();
}
void __throw_bad_cast() {
    throw bad_cast();
}
void __throw_bad_typeid() {
    throw bad_typeid();
}
void __throw_bad_exception() {
    throw bad_exception();
}
void __throw_logic_error(const char* message) {
    throw LibraryFailure(message);
}
void __throw_domain_error(const char* message) {
    throw LibraryFailure(message);
}
void __throw_invalid_argument(const char* message) {
    throw LibraryFailure(message);
}
void __throw_length_error(const char* message) {
    throw LibraryFailure(message);
}
void __throw_out_of_range(const char* message) {
    throw LibraryFailure(message);
}
void __throw_out_of_range_fmt(const char* pattern, ...) {
    throw LibraryFailure(pattern);
}
void __throw_runtime_error(const char* message) {
    throw LibraryFailure(message);
}
void __throw_range_error(const char* message) {
    throw LibraryFailure(message);
}
void __throw_overflow_error(const char* message) {
    throw LibraryFailure(message);
}
void __throw_underflow_error(const char* message) {
    throw LibraryFailure(message);
}

} // namespace std
