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
constexpr int kObjectNotSet = 91;
constexpr int kSubscriptOutOfRange = 9;
constexpr int kTypeMismatch = 13;
constexpr int kInvalidUseOfNull = 94;
constexpr int kNoCurrentRecord = 3021;
constexpr int kFileNotFound = 3024;
constexpr int kDatabaseDamaged = 3049;
constexpr int kTableNotFound = 3078;
constexpr int kSyntaxErrorInFrom = 3131;
constexpr int kItemNotFound = 3265;
constexpr int kRecordChanged = 3197;
constexpr int kUnrecognizedFormat = 3343;
constexpr int kProviderNotFound = 3706;
constexpr int kWriteFailed = 3051;

RuntimeError overflow();
RuntimeError subscriptOutOfRange();
RuntimeError typeMismatch();
RuntimeError invalidUseOfNull();
RuntimeError objectNotSet();
RuntimeError noCurrentRecord();
RuntimeError fileNotFound(const QString& fileName);
RuntimeError databaseDamaged(const QString& fileName);
/// The same error naming what was found damaged, e.g. "страница 12 за пределами файла".
RuntimeError databaseDamaged(const QString& fileName, const QString& detail);
RuntimeError tableNotFound(const QString& tableName);
RuntimeError syntaxErrorInFrom();
/// A field name that the table does not have.
RuntimeError itemNotFound();
RuntimeError recordChanged();
RuntimeError unrecognizedFormat(const QString& fileName);
RuntimeError providerNotFound();
RuntimeError writeFailed(const QString& fileName, const QString& reason);
} // namespace err

} // namespace virn
