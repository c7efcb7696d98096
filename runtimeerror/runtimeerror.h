#pragma once

#include <QString>

#include <stdexcept>

namespace virn {

/// The run time's error: a number and its Russian description. It is raised where the error
/// arises and caught only where the system handles errors; anything else ends the program.
class RuntimeError : public std::exception
{
public:
    RuntimeError(int number, QString description);

    int number() const noexcept { return m_number; }
    const QString& description() const noexcept { return m_description; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    int m_number;
    QString m_description;
    std::string m_what;
};

namespace err {
constexpr int kOverflow = 6;
constexpr int kSubscriptOutOfRange = 9;
constexpr int kTypeMismatch = 13;
constexpr int kInternalError = 51;
constexpr int kObjectNotSet = 91;
constexpr int kInvalidUseOfNull = 94;
constexpr int kInvalidArgument = 3001;
constexpr int kNoCurrentRecord = 3021;
constexpr int kFileNotFound = 3024;
constexpr int kReadOnly = 3027;
constexpr int kDatabaseDamaged = 3049;
/// A file that cannot be written; the data-access layer gives a file that cannot be opened or
/// read the same number, as kReadFailed.
constexpr int kWriteFailed = 3051;
constexpr int kReadFailed = 3051;
constexpr int kTableNotFound = 3078;
constexpr int kSyntaxErrorInFrom = 3131;
constexpr int kFieldNotUpdatable = 3164;
constexpr int kRecordChanged = 3197;
constexpr int kFileLocked = 3218;
constexpr int kItemNotFound = 3265;
constexpr int kUnrecognizedFormat = 3343;
constexpr int kProviderNotFound = 3706;

RuntimeError overflow();
/// A fault of the program itself (an exception that is no run-time error), with its detail.
RuntimeError internalError(const QString& detail);
RuntimeError invalidArgument();
RuntimeError subscriptOutOfRange();
RuntimeError typeMismatch();
RuntimeError invalidUseOfNull();
RuntimeError objectNotSet();
RuntimeError noCurrentRecord();
RuntimeError fileNotFound(const QString& fileName);
/// The name is a symbolic link to a file that does not exist.
RuntimeError danglingLink(const QString& fileName);
/// The name exists but is no regular file (a folder, a FIFO, a device, a socket).
RuntimeError notARegularFile(const QString& fileName);
/// A regular file of no bytes: the format error, saying that the file is empty.
RuntimeError emptyFile(const QString& fileName);
RuntimeError databaseDamaged(const QString& fileName);
/// The same error naming what was found damaged, e.g. "страница 12 за пределами файла".
RuntimeError databaseDamaged(const QString& fileName, const QString& detail);
RuntimeError tableNotFound(const QString& tableName);
RuntimeError syntaxErrorInFrom();
/// A field name that the table does not have.
RuntimeError itemNotFound();
/// A write to a file or connection that may only be read.
RuntimeError readOnly();
RuntimeError recordChanged();
/// Another program deleted the row after it was read; the same number as recordChanged().
RuntimeError recordDeleted();
RuntimeError fieldNotUpdatable(const QString& fieldName);
RuntimeError unrecognizedFormat(const QString& fileName);
RuntimeError providerNotFound();
RuntimeError writeFailed(const QString& fileName, const QString& reason);
RuntimeError readFailed(const QString& fileName, const QString& reason);
RuntimeError openFailed(const QString& fileName, const QString& reason);
} // namespace err

} // namespace virn
