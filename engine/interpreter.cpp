#include "interpreter.h"

#include "numbertext.h"
#include "runtimeerror.h"

#include <limits>

namespace virn {

namespace {

QString trimSpaces(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == u' ')
        ++begin;
    while (end > begin && text.at(end - 1) == u' ')
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

Interpreter::Interpreter(QuestStore& store, PlayerView& view, RoomDisplay& display,
                         RandomSource& random)
    : m_store(store), m_view(view), m_display(display), m_random(random)
{}

void Interpreter::RunScript(const QString& script)
{
    const qint16 separators = CountSeparators(script);
    // The number of statements is a 16-bit value too.
    if (separators == std::numeric_limits<qint16>::max())
        throw err::overflow();
    const qint16 statements = static_cast<qint16>(separators + 1);
    // Statement i - 1 is parsed from where the walk over the semicolons has got to, which is
    // where ParseStatement(i - 1, script) would find it by counting from the start.
    qsizetype start = 0;
    for (int i = 1; i <= statements; ++i) {
        if (i > 1)
            start = nextStatementStart(script, start);
        StatementParts parts = statementAt(script, start);
        if (parts[0].isEmpty())
            return;
        bool keepGoing = false;
        RunStatement(parts, keepGoing);
        if (!keepGoing)
            return;
    }
}

void Interpreter::reportStatementError(const RuntimeError& error, bool& keepGoing)
{
    m_view.ShowMessage(QStringLiteral("Произошла ошибка :") + error.description() +
                       QStringLiteral(" проверьте значение передаваемое функции"));
    keepGoing = false;
}

void Interpreter::RunStatement(StatementParts& parts, bool& keepGoing)
{
    parts[0] = trimSpaces(parts[0]);
    parts[1] = trimSpaces(parts[1]);
    const QString command = parts[0].toLower();
    const QString& argument = parts[1];

    if (command == u"%") {
        try {
            m_display.GoToRoom(textToInteger(argument));
            keepGoing = true;
        } catch (const RuntimeError& error) {
            reportStatementError(error, keepGoing);
        }
    } else if (command == u"msg") {
        m_view.ShowMessage(argument);
        keepGoing = true;
    } else if (command == u"rndm") {
        try {
            const qint16 x = textToInteger(argument);
            m_store.MoveFirst();
            m_random.Reseed();
            const float r = m_random.Draw(x);
            // r rounded half to even: 0 up to 0.5, 1 above.
            m_store.Move(r > 0.5f ? 1 : 0);
            m_display.ShowRoom();
            keepGoing = true;
        } catch (const RuntimeError& error) {
            reportStatementError(error, keepGoing);
        }
    } else if (command == u"rand") {
        const Alternatives alternatives = SplitAlternatives(argument);
        m_random.Reseed();
        const float r = m_random.Draw(1);
        if (r <= 0.5f) {
            RunScript(alternatives[0]);
        } else {
            RunScript(alternatives[1]);
            m_display.ShowRoom();
        }
        keepGoing = true;
    } else if (command == u"end") {
        try {
            m_display.GoToRoom(textToInteger(argument));
            m_view.SetGoEnabled(false);
            for (int n = 1; n <= 3; ++n)
                m_view.SetChoiceVisible(n, false); // choice 4 stays as the room left it
            m_view.SetActionVisible(false);
            m_view.SetTitle(m_view.GetTitle() + QStringLiteral(" (end)"));
            keepGoing = true;
        } catch (const RuntimeError& error) {
            reportStatementError(error, keepGoing);
        }
    } else {
        m_view.ShowMessage(QStringLiteral("Комманда ") + parts[0] +
                           QStringLiteral(" неверна! Проверьте базу данных"));
        keepGoing = false;
    }
}

} // namespace virn
