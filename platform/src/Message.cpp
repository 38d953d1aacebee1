/*
 * Keeps a message's data as named fields, each with one type code and one or more values. The
 * typed Add calls go through _Add, which creates a field on first use and turns away a later value
 * of another type. The typed Find calls go through _Get, which checks arguments, name, type and
 * index in that order and leaves the caller's variable untouched on failure. Fields stay in the
 * order in which their names were first added, and both lookups by name and GetInfo by index scan
 * in that order.
 */
#include <Message.h>

#include <cstring>


namespace {

// A type without a specialization gets code 0. Strings have none, so AddString and FindString pass
// B_STRING_TYPE themselves.
template <typename T> constexpr type_code type_of = 0;
template <> constexpr type_code type_of<int8> = B_INT8_TYPE;
template <> constexpr type_code type_of<int32> = B_INT32_TYPE;
template <> constexpr type_code type_of<bool> = B_BOOL_TYPE;
template <> constexpr type_code type_of<float> = B_FLOAT_TYPE;

} // namespace


const BMessage::Field*
BMessage::_Find(const char* name) const
{
	for (const Field& field : fFields) {
		if (field.name == name)
			return &field;
	}
	return nullptr;
}


// The type code must match what the Value holds: _Get checks only the code, and std::get throws on
// a mismatch.
status_t
BMessage::_Add(const char* name, type_code type, Value value)
{
	if (name == nullptr)
		return B_BAD_VALUE;
	Field* field = const_cast<Field*>(_Find(name));
	if (field == nullptr) {
		fFields.push_back({name, type, {}});
		field = &fFields.back();
	} else if (field->type != type) {
		// The first value fixes the type: after AddInt32("x", 1), AddBool("x", true) fails here
		// and the field keeps its one value.
		return B_BAD_TYPE;
	}
	field->values.push_back(std::move(value));
	return B_OK;
}


template <typename T>
status_t
BMessage::_Get(const char* name, type_code type, int32 index, T* value) const
{
	if (name == nullptr || value == nullptr)
		return B_BAD_VALUE;
	const Field* field = _Find(name);
	if (field == nullptr)
		return B_NAME_NOT_FOUND;
	if (field->type != type)
		return B_BAD_TYPE;
	if (index < 0 || size_t(index) >= field->values.size())
		return B_BAD_INDEX;
	// Strings are stored as std::string but asked for as const char*. The pointer refers to the
	// stored string, so it must not be freed and does not outlive the field.
	if constexpr (std::is_same_v<T, const char*>)
		*value = std::get<std::string>(field->values[index]).c_str();
	else
		*value = std::get<T>(field->values[index]);
	return B_OK;
}


status_t
BMessage::AddInt8(const char* name, int8 value)
{
	return _Add(name, B_INT8_TYPE, value);
}


status_t
BMessage::AddInt32(const char* name, int32 value)
{
	return _Add(name, B_INT32_TYPE, value);
}


status_t
BMessage::AddBool(const char* name, bool value)
{
	return _Add(name, B_BOOL_TYPE, value);
}


status_t
BMessage::AddFloat(const char* name, float value)
{
	return _Add(name, B_FLOAT_TYPE, value);
}


status_t
BMessage::AddString(const char* name, const char* value)
{
	// Checked before the std::string is built, because building one from null is undefined.
	if (value == nullptr)
		return B_BAD_VALUE;
	return _Add(name, B_STRING_TYPE, std::string(value));
}


status_t
BMessage::FindInt8(const char* name, int32 index, int8* value) const
{
	return _Get(name, type_of<int8>, index, value);
}


status_t
BMessage::FindInt32(const char* name, int32 index, int32* value) const
{
	return _Get(name, type_of<int32>, index, value);
}


status_t
BMessage::FindBool(const char* name, int32 index, bool* value) const
{
	return _Get(name, type_of<bool>, index, value);
}


status_t
BMessage::FindFloat(const char* name, int32 index, float* value) const
{
	return _Get(name, type_of<float>, index, value);
}


status_t
BMessage::FindString(const char* name, int32 index, const char** value) const
{
	return _Get(name, B_STRING_TYPE, index, value);
}


// Counts names, not values: a field with three values adds one.
int32
BMessage::CountNames(type_code type) const
{
	int32 count = 0;
	for (const Field& field : fFields) {
		if (type == B_ANY_TYPE || field.type == type)
			count++;
	}
	return count;
}


status_t
BMessage::GetInfo(
	type_code type, int32 index, char** name, type_code* typeFound, int32* countFound) const
{
	if (index < 0)
		return B_BAD_INDEX;
	for (const Field& field : fFields) {
		if (type != B_ANY_TYPE && field.type != type)
			continue;
		// The index counts matching fields only. With int32 a, string b, int32 c, asking for
		// B_INT32_TYPE at 1 passes a, skips b and reports c.
		if (index-- > 0)
			continue;
		// The platform hands the name out as char*; it stays the message's
		// and is only to be read.
		if (name != nullptr)
			*name = const_cast<char*>(field.name.c_str());
		if (typeFound != nullptr)
			*typeFound = field.type;
		if (countFound != nullptr)
			*countFound = int32(field.values.size());
		return B_OK;
	}
	return B_BAD_INDEX;
}


status_t
BMessage::GetInfo(const char* name, type_code* typeFound, int32* countFound) const
{
	if (name == nullptr)
		return B_BAD_VALUE;
	const Field* field = _Find(name);
	if (field == nullptr)
		return B_NAME_NOT_FOUND;
	if (typeFound != nullptr)
		*typeFound = field->type;
	if (countFound != nullptr)
		*countFound = int32(field->values.size());
	return B_OK;
}


status_t
BMessage::RemoveName(const char* name)
{
	if (name == nullptr)
		return B_BAD_VALUE;
	for (auto field = fFields.begin(); field != fFields.end(); ++field) {
		if (field->name == name) {
			fFields.erase(field);
			// Returns at once, since the erased iterator cannot be advanced. _Add keeps names
			// unique, so no second match remains.
			return B_OK;
		}
	}
	return B_NAME_NOT_FOUND;
}
