#pragma once

#include <QString>

namespace virn::launcher {

/// What opening a path that the user chose comes to.
struct OpenChoice
{
    enum class Kind
    {
        ListFolder, ///< a folder holding data.mdb: listed and chosen
        PlayFile,   ///< a file of any name: played as the command line plays it
        OfferFile,  ///< a folder whose one quest file has another name: asked, then played
        Refuse,     ///< nothing to open there: the user is told why
    };
    Kind kind = Kind::Refuse;
    QString path; ///< absolute: the folder to list, or the file to play or offer
    QString text; ///< the question (OfferFile) or the reason (Refuse), in Russian
};

/// What opening `path` does; looks at the folder only and opens no file (whether a file is a
/// quest is told when it is played).
OpenChoice chooseOpen(const QString& path);

} // namespace virn::launcher
