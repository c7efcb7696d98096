#pragma once
// The controls of a window under test, found by their names.

#include <gtest/gtest.h>

#include <QObject>
#include <QString>

#include <stdexcept>

namespace virn::testing {

/// Raised by control() after it has failed the test: it ends the test body there.
class MissingControl : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/// The child of `parent` named `name` that is a T. A missing one fails the test at the line
/// that asked for it and ends the test there, so nothing is read through a null pointer.
/// (`file` and `line` are the caller's; std::source_location is not there in every compiler
/// that checks this code.)
template <typename T = QWidget>
T& control(const QObject& parent, const QString& name, const char* file = __builtin_FILE(),
           int line = __builtin_LINE())
{
    T* found = parent.findChild<T*>(name);
    if (!found) {
        const std::string message = "no control " + name.toStdString() + " of type " +
                                    T::staticMetaObject.className() + " in " +
                                    parent.objectName().toStdString();
        ADD_FAILURE_AT(file, line) << message;
        throw MissingControl(message);
    }
    return *found;
}

} // namespace virn::testing
