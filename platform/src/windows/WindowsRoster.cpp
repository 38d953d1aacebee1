// Launching the mail program on Windows: a mailto: URI opened through the
// shell, which starts the user's mail client on a new message.
#include <Roster.h>

#include "platform/src/MailArguments.h"

#include <WindowsText.h>

#include <memory>
#include <string>
#include <type_traits>

#include <windows.h>

#include <objbase.h>
#include <shellapi.h>


namespace {

struct HandleCloser
{
	void operator()(HANDLE handle) const { CloseHandle(handle); }
};


// The shell may hand the URI to a handler through COM; a thread that has not
// entered COM yet does so for the call.
class ComForCall
{
public:
	ComForCall() :
		fEntered(
			SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)))
	{
	}
	~ComForCall()
	{
		if (fEntered)
			CoUninitialize();
	}

	ComForCall(const ComForCall&) = delete;
	ComForCall& operator=(const ComForCall&) = delete;

private:
	bool fEntered;
};

} // namespace


BRoster::BRoster()
{
}


BRoster::~BRoster()
{
}


status_t
BRoster::Launch(const char* mimeType, int argc, const char* const* argv, team_id* team) const
{
	BPrivate::MailArguments mail;
	if (const status_t status = BPrivate::read_mail_arguments(mimeType, argc, argv, mail);
		status != B_OK) {
		return status;
	}
	// RFC 6068: mailto:ADDRESS?subject=SUBJECT, both percent-encoded; a
	// mailto: URI holds one subject, the last one given.
	std::string uri = mail.uri.empty() ? "mailto:" : mail.uri;
	if (!mail.subjects.empty())
		uri += "?subject=" + BPrivate::percent_encoded(mail.subjects.back());
	const std::wstring wideUri = BPrivate::wide_text(uri);

	ComForCall com;
	SHELLEXECUTEINFOW info = {};
	info.cbSize = sizeof(info);
	// No dialog of the shell's own when no program handles mailto:.
	info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
	info.lpVerb = L"open";
	info.lpFile = wideUri.c_str();
	info.nShow = SW_SHOWNORMAL;
	if (!ShellExecuteExW(&info))
		return B_LAUNCH_FAILED;
	// No process when a running one took the message.
	const std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleCloser> process(info.hProcess);
	if (team != nullptr)
		*team = process != nullptr ? team_id(GetProcessId(process.get())) : 0;
	return B_OK;
}
