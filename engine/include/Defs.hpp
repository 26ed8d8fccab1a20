/*
 * Numeric aliases and the status codes that wrapper calls such as Object::connect and
 * Image::save_png return.
 */
#pragma once

#include <cstdint>

namespace godot {

typedef float real_t;
typedef int64_t godot_int;

// Numeric values are part of the C boundary: never renumber.
enum Error {
	// Success is the only zero here, so an Error used as a condition is true on failure.
	OK = 0,
	FAILED = 1,
	ERR_UNAVAILABLE = 2,
	ERR_UNCONFIGURED = 3,
	ERR_PARAMETER_RANGE_ERROR = 5,
	ERR_OUT_OF_MEMORY = 6,
	ERR_FILE_NOT_FOUND = 7,
	ERR_FILE_CANT_OPEN = 12,
	ERR_FILE_CANT_READ = 14,
	ERR_FILE_CORRUPT = 16,
	ERR_FILE_EOF = 18,
	ERR_CANT_OPEN = 19,
	ERR_CANT_CREATE = 20,
	ERR_ALREADY_IN_USE = 22,
	ERR_TIMEOUT = 24,
	ERR_CANT_CONNECT = 25,
	ERR_INVALID_DATA = 30,
	ERR_INVALID_PARAMETER = 31,
	ERR_ALREADY_EXISTS = 32,
	ERR_DOES_NOT_EXIST = 33,
	ERR_METHOD_NOT_FOUND = 37,
	ERR_PARSE_ERROR = 43,
	ERR_BUSY = 44,
	ERR_BUG = 47,
};

} // namespace godot
