#include "app/Settings.h"

#include "platform/FileSystem.h"
#include "platform/ProfileData.h"

namespace {
constexpr wchar_t kSection[] = L"Property";
constexpr wchar_t kLock[] = L"Lock";
constexpr wchar_t kRun[] = L"Run";
constexpr wchar_t kAwake[] = L"Awake";
constexpr wchar_t kOffAtLock[] = L"OffAtLock";
constexpr wchar_t kSpin[] = L"Spin";
constexpr wchar_t kHot[] = L"Hot";
// Directly under the application key.
constexpr wchar_t kDirectory[] = L"Directory";
}  // namespace

BOOL CSettings::Lock() const
{
    return static_cast<BOOL>(m_profile.GetInt(kSection, kLock, 0));
}

BOOL CSettings::Run() const
{
    return static_cast<BOOL>(m_profile.GetInt(kSection, kRun, 0));
}

BOOL CSettings::Awake() const
{
    return static_cast<BOOL>(m_profile.GetInt(kSection, kAwake, 0));
}

BOOL CSettings::OffAtLock() const
{
    return static_cast<BOOL>(m_profile.GetInt(kSection, kOffAtLock, 0));
}

int CSettings::Spin() const
{
    return static_cast<int>(m_profile.GetInt(kSection, kSpin, 0));
}

std::wstring CSettings::Hot() const
{
    return m_profile.GetString(kSection, kHot, L"");
}

std::wstring CSettings::Directory() const
{
    const auto value = m_profile.GetValue(L"", kDirectory);
    if (!value)
        return {};
    auto path = DecodeProfilePath(value->type, value->data.data(), value->data.size());
    if (!path)
        return {};
    if (value->type == REG_EXPAND_SZ)
        path = ExpandEnvironmentText(*path);
    // An entry naming no file would start nothing at every sign-in.
    return IsExistingFile(*path) ? *path : std::wstring();
}

void CSettings::SaveRun(BOOL run) const
{
    m_profile.WriteInt(kSection, kRun, run);
}

bool CSettings::Save(BOOL lock, BOOL run, int spin, const std::wstring& hot) const
{
    return m_profile.WriteInt(kSection, kLock, lock) && m_profile.WriteInt(kSection, kRun, run) &&
           m_profile.WriteInt(kSection, kSpin, spin) && m_profile.WriteString(kSection, kHot, hot.c_str());
}
