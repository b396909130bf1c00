// The product's stored settings ("registry keys") and the user's folders for its data, both in the user's XDG
// folders.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class QSettings;

namespace tv {

// One key below the product's key "JOV\\Talvane", such as "Options\\View" ("/" separates as well), kept in
// $XDG_CONFIG_HOME/JOV/Talvane.conf. Names are compared exactly, case included.
class Settings {
public:
    explicit Settings(const QString& key = {});
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    QVariant Value(const QString& name, const QVariant& fallback = {}) const;
    int Int(const QString& name, int fallback = 0) const;
    QString Text(const QString& name, const QString& fallback = {}) const;
    bool Contains(const QString& name) const;

    void SetValue(const QString& name, const QVariant& value);
    void Remove(const QString& name);  // a value, or a sub key with all below it; "" empties this key

    QStringList Names() const;    // the values held directly in this key
    QStringList SubKeys() const;  // the keys directly below

    // Writes pending changes out; false when the settings file cannot be written.
    [[nodiscard]] bool Sync();
    // The file that holds the settings.
    QString FileName() const;

private:
    std::unique_ptr<QSettings> settings_;
};

// What is recorded when settings could not be written: "Файл не записан: <the settings file> (настройки не сохранены)".
QString SettingsNotWrittenText();

// The product's folders below the user's XDG folders; they may not exist yet (see CreateFolderTree).
QString UserDataFolder();    // $XDG_DATA_HOME/JOV/Talvane
QString UserConfigFolder();  // $XDG_CONFIG_HOME/JOV/Talvane

}  // namespace tv
