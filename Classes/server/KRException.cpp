#include "Classes/server/KRException.h"

#include "platform/foundation/ExceptionName.h"

std::string KRException::nameOf(const std::exception& exception) {
    return fnd::ExceptionName::of(exception);
}
