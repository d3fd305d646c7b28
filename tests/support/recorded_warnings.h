// The warnings the series file readers report, recorded in order for a test to compare.
#pragma once

#include "files/series_file.h"

#include <QString>
#include <QStringList>

#include <string>
#include <utility>

namespace quilmor {

// Each warning as "open NAME" (cannot_open) or "numeric NAME" (not_numeric), NAME the name the
// reader was given, less the folder `folder` and its slash when it stands at the front.
struct RecordedWarnings : SeriesFileWarnings {
    explicit RecordedWarnings(QString folder = {}) : folder_(std::move(folder)) {}

    QStringList shown;

    void cannot_open(const std::string& name) override { shown << "open " + in_folder(name); }
    void not_numeric(const std::string& name) override { shown << "numeric " + in_folder(name); }

  private:
    QString in_folder(const std::string& name) const
    {
        const QString path = QString::fromStdString(name);
        const QString prefix = folder_ + '/';
        return !folder_.isEmpty() && path.startsWith(prefix) ? path.mid(prefix.size()) : path;
    }

    QString folder_;
};

} // namespace quilmor
