// A message: named fields of typed values. The screen-saver host keeps a
// saver's settings in one.
#ifndef _MESSAGE_H
#define _MESSAGE_H

#include <SupportDefs.h>
#include <TypeConstants.h>

#include <string>
#include <variant>
#include <vector>

// Each field has a name, one type and one or more values; Add appends a value
// to the field of that name (creating it), Find reads the value at an index
// (0 when not given). Results:
//   B_OK;
//   B_NAME_NOT_FOUND when there is no field of that name;
//   B_BAD_TYPE when the field has another type (Find and Add alike);
//   B_BAD_INDEX when the field has no value at that index;
//   B_BAD_VALUE for a null name or destination.
class BMessage
{
public:
	uint32 what = 0;

	BMessage() = default;
	BMessage(uint32 what_) : what(what_) {}
	virtual ~BMessage() = default;
	BMessage(const BMessage&) = default;
	BMessage& operator=(const BMessage&) = default;

	status_t AddInt8(const char* name, int8 value);
	status_t AddInt32(const char* name, int32 value);
	status_t AddBool(const char* name, bool value);
	status_t AddFloat(const char* name, float value);
	status_t AddString(const char* name, const char* value);

	status_t FindInt8(const char* name, int8* value) const { return FindInt8(name, 0, value); }
	status_t FindInt8(const char* name, int32 index, int8* value) const;
	status_t FindInt32(const char* name, int32* value) const { return FindInt32(name, 0, value); }
	status_t FindInt32(const char* name, int32 index, int32* value) const;
	status_t FindBool(const char* name, bool* value) const { return FindBool(name, 0, value); }
	status_t FindBool(const char* name, int32 index, bool* value) const;
	status_t FindFloat(const char* name, float* value) const { return FindFloat(name, 0, value); }
	status_t FindFloat(const char* name, int32 index, float* value) const;
	// The string stays owned by the message.
	status_t FindString(const char* name, const char** value) const
	{
		return FindString(name, 0, value);
	}
	status_t FindString(const char* name, int32 index, const char** value) const;

	// Fields in the order they were first added.
	int32 CountNames(type_code type) const;
	// The index-th field of the type (B_ANY_TYPE: of any type): its name
	// (owned by the message), type and number of values.
	status_t GetInfo(type_code type, int32 index, char** name, type_code* typeFound,
		int32* countFound = nullptr) const;
	status_t GetInfo(const char* name, type_code* typeFound, int32* countFound = nullptr) const;
	status_t RemoveName(const char* name);
	status_t MakeEmpty()
	{
		fFields.clear();
		return B_OK;
	}
	bool IsEmpty() const { return fFields.empty(); }

private:
	using Value = std::variant<int8, int32, bool, float, std::string>;

	struct Field
	{
		std::string name;
		type_code type;
		std::vector<Value> values;
	};

	const Field* _Find(const char* name) const;
	status_t _Add(const char* name, type_code type, Value value);
	template <typename T>
	status_t _Get(const char* name, type_code type, int32 index, T* value) const;

	std::vector<Field> fFields;
};

#endif
