// The product's stored settings ("registry keys") and the user's folders for its data, both in the user's XDG
// folders.
#include "platform/files/settings.h"

#include "platform/files/paths.h"
#include "platform/files/text_files.h"

#include <QSettings>
#include <QStandardPaths>

namespace tv {
namespace {

const QString kOrganization = QStringLiteral("JOV");
const QString kApplication = QStringLiteral("Talvane");

// QSettings separates keys with '/' only; stored key names use '\'.
QString KeyPath(const QString& key) {
    // A key of several levels thus becomes nested groups: "Options\View" turns into
    // "Options/View", the group View inside Options.
    QString path = key;
    path.replace(u'\\', u'/');
    return path;
}

QString ProductFolder(QStandardPaths::StandardLocation location) {
    return JoinPath(QStandardPaths::writableLocation(location), kOrganization + u'/' + kApplication);
}

}  // namespace

Settings::Settings(const QString& key)
    : settings_(
          std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, kOrganization, kApplication)) {
    const QString group = KeyPath(key);
    // With an empty key no group is opened, and names are then read from the top level of the
    // settings file. The group stays open for the object's whole life, so the names passed to the
    // other methods are relative to it.
    if (!group.isEmpty()) settings_->beginGroup(group);
}

// Defined here, where QSettings is a complete type: the header only declares it, and unique_ptr
// cannot delete an incomplete type.
Settings::~Settings() = default;

QVariant Settings::Value(const QString& name, const QVariant& fallback) const {
    return settings_->value(KeyPath(name), fallback);
}

int Settings::Int(const QString& name, int fallback) const {
    bool ok = false;
    // No fallback is passed on to Value, so a missing entry arrives as an invalid QVariant and
    // fails the conversion just as the text "abc" does; both end in the caller's fallback.
    const int value = Value(name).toInt(&ok);
    return ok ? value : fallback;
}

QString Settings::Text(const QString& name, const QString& fallback) const {
    const QVariant value = Value(name);
    // Only a missing entry takes the fallback; a stored empty text is valid and comes back empty.
    return value.isValid() ? value.toString() : fallback;
}

bool Settings::Contains(const QString& name) const {
    return settings_->contains(KeyPath(name));
}

void Settings::SetValue(const QString& name, const QVariant& value) {
    settings_->setValue(KeyPath(name), value);
}

void Settings::Remove(const QString& name) {
    settings_->remove(KeyPath(name));
}

QStringList Settings::Names() const {
    return settings_->childKeys();
}

QStringList Settings::SubKeys() const {
    return settings_->childGroups();
}

bool Settings::Sync() {
    // The sync also takes in what other processes have changed in the file since it was read.
    settings_->sync();
    return settings_->status() == QSettings::NoError;
}

QString Settings::FileName() const {
    return settings_->fileName();
}

QString SettingsNotWrittenText() {
    // The temporary Settings serves only to learn the file's name; it changes no value.
    return FileNotWrittenText(Settings().FileName(), QStringLiteral("настройки не сохранены"));
}

QString UserDataFolder() {
    return ProductFolder(QStandardPaths::GenericDataLocation);
}

QString UserConfigFolder() {
    return ProductFolder(QStandardPaths::GenericConfigLocation);
}

}  // namespace tv
