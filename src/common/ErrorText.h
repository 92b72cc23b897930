#pragma once

#include <QString>
#include <exception>

// The text of an error for the user: the engine's own message for database
// errors, the message of the program's own errors, what() otherwise.
QString errorText(const std::exception& e);
