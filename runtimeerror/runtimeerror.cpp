/*
 * Makes the run time's errors. RuntimeError keeps a number and a Russian description, and builds
 * what() once as "number: description" in UTF-8. Each err:: function pairs one number from the
 * header with a fixed text, filling in a file, table or field name, a reason or a detail with
 * QString::arg. Several functions share a number: danglingLink with fileNotFound (3024),
 * notARegularFile and emptyFile with unrecognizedFormat (3343), recordDeleted with recordChanged,
 * and openFailed, readFailed and writeFailed all with 3051. Errors that share a number differ only
 * in their text.
 */
#include "runtimeerror.h"

namespace virn {

// m_what reads m_description, not the moved-from parameter. This works because m_description is
// declared before m_what and so is initialised first. Building the text here lets what() stay
// noexcept and return a pointer that lives as long as the error.
RuntimeError::RuntimeError(int number, QString description)
    : m_number(number), m_description(std::move(description)),
      m_what(QStringLiteral("%1: %2").arg(number).arg(m_description).toStdString())
{}

namespace err {

RuntimeError overflow()
{
    return {kOverflow, QStringLiteral("Переполнение")};
}

RuntimeError internalError(const QString& detail)
{
    // The detail is put after a colon in the fixed text.
    return {kInternalError, QStringLiteral("Внутренняя ошибка: %1").arg(detail)};
}

RuntimeError invalidArgument()
{
    return {kInvalidArgument, QStringLiteral("Аргументы имеют неверный тип, выходят за пределы "
                                             "допустимого диапазона или вступают в конфликт друг "
                                             "с другом.")};
}

RuntimeError subscriptOutOfRange()
{
    return {kSubscriptOutOfRange, QStringLiteral("Индекс вне диапазона")};
}

RuntimeError typeMismatch()
{
    return {kTypeMismatch, QStringLiteral("Несоответствие типа")};
}

RuntimeError invalidUseOfNull()
{
    return {kInvalidUseOfNull, QStringLiteral("Недопустимое использование Null")};
}

RuntimeError objectNotSet()
{
    return {kObjectNotSet,
            QStringLiteral("Переменная объекта или переменная блока With не задана")};
}

RuntimeError syntaxErrorInFrom()
{
    return {kSyntaxErrorInFrom, QStringLiteral("Синтаксическая ошибка в предложении FROM.")};
}

RuntimeError itemNotFound()
{
    return {kItemNotFound, QStringLiteral("Элемент не может быть найден в коллекции, "
                                          "соответствующей запрошенному имени или порядковому "
                                          "номеру.")};
}

RuntimeError noCurrentRecord()
{
    return {kNoCurrentRecord,
            QStringLiteral("Либо BOF, либо EOF имеет значение True, либо текущая запись была "
                           "удалена. Для запрошенной операции требуется текущая запись.")};
}

RuntimeError fileNotFound(const QString& fileName)
{
    // The file name is put inside guillemets, as in every message here that names a file.
    return {kFileNotFound, QStringLiteral("Не удается найти файл «%1».").arg(fileName)};
}

// This has the same number as fileNotFound, so only the added clause about the link tells the two
// apart.
RuntimeError danglingLink(const QString& fileName)
{
    return {kFileNotFound,
            QStringLiteral("Не удается найти файл «%1»: это ссылка на файл, которого нет.")
                .arg(fileName)};
}

// A folder, FIFO, device or socket is reported as the format error, not as a missing file.
RuntimeError notARegularFile(const QString& fileName)
{
    return {kUnrecognizedFormat,
            QStringLiteral("Нераспознанный формат базы данных «%1»: это не обычный файл.")
                .arg(fileName)};
}

RuntimeError emptyFile(const QString& fileName)
{
    return {kUnrecognizedFormat,
            QStringLiteral("Файл «%1» пуст: в нём нет базы данных квеста.").arg(fileName)};
}

RuntimeError databaseDamaged(const QString& fileName)
{
    return {kDatabaseDamaged,
            QStringLiteral("Не удается прочитать базу данных «%1»: файл поврежден.").arg(fileName)};
}

// The multi-argument arg substitutes both values in one pass, so a "%2" inside the file name is
// not replaced by the detail.
RuntimeError databaseDamaged(const QString& fileName, const QString& detail)
{
    return {kDatabaseDamaged,
            QStringLiteral("Не удается прочитать базу данных «%1»: файл поврежден (%2).")
                .arg(fileName, detail)};
}

RuntimeError tableNotFound(const QString& tableName)
{
    return {kTableNotFound,
            QStringLiteral("Не удается найти входную таблицу или запрос «%1».").arg(tableName)};
}

RuntimeError readOnly()
{
    return {
        kReadOnly,
        QStringLiteral("Не удается обновить. База данных или объект доступны только для чтения.")};
}

RuntimeError recordChanged()
{
    return {kRecordChanged, QStringLiteral("Запись была изменена другим пользователем после того, "
                                           "как была прочитана.")};
}

// This reuses kRecordChanged, so a handler that checks the number treats a deleted row like a
// changed one.
RuntimeError recordDeleted()
{
    return {kRecordChanged, QStringLiteral("Запись была удалена другим пользователем после того, "
                                           "как была прочитана.")};
}

RuntimeError fieldNotUpdatable(const QString& fieldName)
{
    return {kFieldNotUpdatable,
            QStringLiteral("Не удается обновить поле «%1»: его значение назначает база данных.")
                .arg(fieldName)};
}

RuntimeError unrecognizedFormat(const QString& fileName)
{
    return {kUnrecognizedFormat,
            QStringLiteral("Нераспознанный формат базы данных «%1».").arg(fileName)};
}

RuntimeError providerNotFound()
{
    return {kProviderNotFound,
            QStringLiteral("Поставщик не найден. Возможно, он установлен неправильно.")};
}

// The reason is appended after a colon; callers pass a text such as the one that newname::ioReason
// derives from an errno value.
RuntimeError writeFailed(const QString& fileName, const QString& reason)
{
    return {kWriteFailed,
            QStringLiteral("Не удается записать в файл «%1»: %2").arg(fileName, reason)};
}

RuntimeError readFailed(const QString& fileName, const QString& reason)
{
    return {kReadFailed,
            QStringLiteral("Не удается прочитать файл «%1»: %2").arg(fileName, reason)};
}

RuntimeError openFailed(const QString& fileName, const QString& reason)
{
    // This is reported under kReadFailed, which has the same value as kWriteFailed, so opening,
    // reading and writing failures share one number.
    return {kReadFailed, QStringLiteral("Не удается открыть файл «%1»: %2").arg(fileName, reason)};
}

} // namespace err
} // namespace virn
