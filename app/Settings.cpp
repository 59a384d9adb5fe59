/*
 * Finds the program path for the start-up entry and stores the form's values under the table's
 * sections and names.
 */
#include "app/Settings.h"

#include "platform/FileSystem.h"
#include "platform/ProfileData.h"

std::wstring CSettings::Directory() const
{
    const auto value = m_profile.GetValue(kDirectorySetting.section, kDirectorySetting.name);
    if (!value)
        return {};
    auto path = DecodeProfilePath(value->type, value->data.data(), value->data.size());
    if (!path)
        return {};
    // Done before the file check, which needs the real path; other types keep %NAME% as literal
    // text.
    if (value->type == REG_EXPAND_SZ)
        path = ExpandEnvironmentText(*path);
    // An entry naming no file would start nothing at every sign-in.
    return IsExistingFile(*path) ? *path : std::wstring();
}

void CSettings::SaveRun(BOOL run) const
{
    Write<kRunSetting>(run);
}

bool CSettings::Save(BOOL lock, BOOL run, int spin, const std::wstring& hot) const
{
    // If Run fails, Lock is already new while Spin and Hot stay old.
    return Write<kLockSetting>(lock) && Write<kRunSetting>(run) && Write<kSpinSetting>(spin) &&
           m_profile.WriteString(kHotSetting.section, kHotSetting.name, hot.c_str());
}
