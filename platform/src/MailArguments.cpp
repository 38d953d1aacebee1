#include "platform/src/MailArguments.h"

#include <Errors.h>


namespace {

constexpr std::string_view kMailType = "text/x-email";
constexpr std::string_view kMailScheme = "mailto:";

} // namespace


status_t
BPrivate::read_mail_arguments(
	const char* mimeType, int argc, const char* const* argv, MailArguments& mail)
{
	if (mimeType == nullptr || std::string_view(mimeType) != kMailType)
		return B_LAUNCH_FAILED;
	if (argc < 0 || (argc > 0 && argv == nullptr))
		return B_BAD_VALUE;

	mail = MailArguments();
	for (int i = 0; i < argc; i++) {
		if (argv[i] == nullptr)
			return B_BAD_VALUE;
		const std::string_view argument = argv[i];
		if (argument == "-subject") {
			if (i + 1 >= argc || argv[i + 1] == nullptr)
				return B_BAD_VALUE;
			mail.subjects.push_back(argv[++i]);
		} else if (argument.starts_with(kMailScheme) && mail.uri.empty()) {
			mail.uri
				= std::string(kMailScheme) + percent_encoded(argument.substr(kMailScheme.size()));
		} else
			return B_BAD_VALUE;
	}
	return B_OK;
}


std::string
BPrivate::percent_encoded(std::string_view text)
{
	static constexpr char kHexDigits[] = "0123456789ABCDEF";
	std::string encoded;
	for (const char c : text) {
		const unsigned char byte = static_cast<unsigned char>(c);
		if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z')
			|| (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_'
			|| byte == '~' || byte == '@') {
			encoded += c;
		} else {
			encoded += '%';
			encoded += kHexDigits[byte >> 4];
			encoded += kHexDigits[byte & 0xf];
		}
	}
	return encoded;
}
