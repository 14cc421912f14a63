// Linked into the program with "--wrap=__cxa_throw": every raise made by code
// linked into the program passes here first, so the outermost failure box can
// name the code address at which a failure was raised.
#include <typeinfo>

#include "calculator/platform/OutermostFailure.h"

extern "C" {

[[noreturn]] void __real___cxa_throw(void* object, std::type_info* type, void (*destroy)(void*));

[[noreturn]] void __wrap___cxa_throw(void* object, std::type_info* type, void (*destroy)(void*)) {
    velmora::NoteRaise(object, __builtin_return_address(0));
    __real___cxa_throw(object, type, destroy);
}

}  // extern "C"
