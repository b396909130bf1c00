// What a load or a save of a project tells whoever shows its progress. Every step does nothing unless overridden.
#pragma once

#include <QString>

namespace tv {

class ProjectProgress {
public:
    // The busy indicator goes on with a label.
    virtual void Begin(const QString& label) { (void)label; }
    virtual void SetRange(int maximum) { (void)maximum; }
    virtual void SetPosition(int position) { (void)position; }
    virtual void SetLabel(const QString& label) { (void)label; }
    // The busy indicator goes off; after a completed step the status text comes back.
    virtual void End(bool completed) { (void)completed; }

protected:
    ~ProjectProgress() = default;
};

// The labels of the steps.
inline const QString kComponentsProgressLabel = QStringLiteral("Загрузка компонентов");
inline const QString kLinksProgressLabel = QStringLiteral("Загрузка соединений");

}  // namespace tv
