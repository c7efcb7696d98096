#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include <sys/types.h>

namespace virn {

/// A file that a program writes, in the making: made empty under a name of its own beside the
/// file it is to become (the target's name with ".new-" and six random characters), and given
/// the target's name only when it is complete and on the disk, so that the target holds the
/// whole file or stays as it was. Unless it was given the target's name it is removed when it
/// goes. Every quest file, page, map and text that the programs write goes through it.
class OutputFile
{
public:
    /// What the finished file does to a file that has the target's name.
    enum class Placement
    {
        Replace,   ///< takes its place, at once (a link there is replaced, not followed)
        NoReplace, ///< fails, even when another program makes it in the meantime
    };

    /// Makes the empty file beside `target`, with the permissions `mode`; without `mode`, those
    /// of the file it replaces (Replace, when there is one), else those of a new file (0666 less
    /// the umask). With NoReplace it fails at once, with EEXIST, when anything has the target's
    /// name. error() tells whether it was made.
    OutputFile(const QString& target, Placement placement,
               std::optional<mode_t> mode = std::nullopt);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    /// 0 while all went well, otherwise the errno value of the first failure.
    int error() const { return m_error; }
    /// The name of the file in the making, for a writer that opens it by name.
    const QByteArray& temporaryPath() const { return m_temporary; }

    /// Adds `bytes` at the end of the file. False after a failure (see error()).
    bool write(const QByteArray& bytes);
    /// Makes the file durable and gives it the target's name as the placement says. False after
    /// a failure (see error()), which leaves the target as it was and removes the file.
    bool commit();

private:
    bool fail(int error);

    QByteArray m_target;
    Placement m_placement;
    QByteArray m_temporary;
    int m_fd = -1;
    int m_error = 0;
    bool m_placed = false;
};

} // namespace virn
