/*
 * Builds the run time's errors: the constructor keeps the number and the description and composes
 * once the "number: description" text that what() returns. Each factory in err pairs one of the
 * header's constants with a fixed Russian text, and some insert a file, table or reason into it.
 * The factories only build the error, and their callers raise it.
 */
#include "runtimeerror.h"

namespace virn {

// m_what is read from m_description, which is declared and so initialised before it, because the
// parameter has already been moved from. Composing the text here lets what() stay noexcept and
// return a pointer that lives as long as the error. For example, 13 gives "13: Несоответствие
// типа".
RuntimeError::RuntimeError(int number, QString description)
    : m_number(number), m_description(std::move(description)),
      m_what(QStringLiteral("%1: %2").arg(number).arg(m_description).toStdString())
{}

namespace err {

RuntimeError overflow()
{
    return {kOverflow, QStringLiteral("Переполнение")};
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

// The name is inserted as given, with no quoting beyond the guillemets of the text.
RuntimeError fileNotFound(const QString& fileName)
{
    return {kFileNotFound, QStringLiteral("Не удается найти файл «%1».").arg(fileName)};
}

RuntimeError databaseDamaged(const QString& fileName)
{
    return {kDatabaseDamaged,
            QStringLiteral("Не удается прочитать базу данных «%1»: файл поврежден.").arg(fileName)};
}

// The two-argument arg fills %1 and %2 in one pass, so a "%2" inside the file name is not replaced
// by the detail.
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

RuntimeError recordChanged()
{
    return {kRecordChanged, QStringLiteral("Запись была изменена другим пользователем после того, "
                                           "как была прочитана.")};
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

// The reason follows the colon as given, so the message ends with the caller's own wording.
RuntimeError writeFailed(const QString& fileName, const QString& reason)
{
    return {kWriteFailed,
            QStringLiteral("Не удается записать в файл «%1»: %2").arg(fileName, reason)};
}

} // namespace err
} // namespace virn
