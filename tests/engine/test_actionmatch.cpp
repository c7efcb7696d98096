// Which action Go runs for an action text: the one rule that the game and the tools share.
#include "actionmatch.h"
#include "roomdisplay.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <random>

using namespace virn;

namespace {

// captions are choices 1 to 4, thing is the secret action, and runs is the expected result: a
// choice number 1 to 4, kSecretAction or kNoAction.
struct ActionCase
{
    const char* name;
    std::array<const char*, 4> captions;
    const char* thing;
    const char* typed;
    int runs;
};

// Read together, the expectations give the rule: the typed text is compared whole,
// case-insensitively and untrimmed, to choices 1 to 4 in order and then to the secret action, and
// "non" is an ordinary text here. For example, typed "ЕЛКА" lowers to "елка", which only choice 3
// "Елка" gives, so the result is 3. Typed "I" matches only the plain "i" of choice 3.
const ActionCase kCases[] = {
    {"CyrillicCaseTheLowestChoiceWins",
     {"Вперёд", "ВПЕРЁД", "Назад", "назад"},
     "вПеРёД",
     "вперёд",
     1},
    {"ALaterChoiceWhenOnlyItMatches", {"Вперёд", "Налево", "Назад", "назад"}, "НАЛЕВО", "НАЗАД", 3},
    {"AChoiceWinsOverTheSecretAction", {"Вперёд", "Налево", "Назад", "Дом"}, "НАЛЕВО", "налево", 2},
    {"TheSecretAction", {"Вперёд", "Налево", "Назад", "Дом"}, "Ключ", "КЛЮЧ", kSecretAction},
    {"HiddenChoicesTakePart", {"Вперёд", "non", "non", "non"}, "non", "NON", 2},
    {"NearMissesOfTheMarkerAreTheirOwnTexts", {"Non", "non ", "NON", "Вперёд"}, "nOn", "non ", 2},
    {"BlanksAreNotTrimmed", {"Да", "Да ", " Да", "ДА"}, "да ", " да", 3},
    {"NoTextMatches", {"Да", "Нет", "non", "non"}, "non", "Может", kNoAction},
    {"TheLetterYoIsNotYe", {"Ёлка", "ёлка", "Елка", "ЁЛКА"}, "елка", "ЕЛКА", 3},
    {"GreekSigmasLowerAlike", {"Σ", "σ", "ς", "ΣΣ"}, "σς", "ς", 3},
    {"DottedCapitalI", {"İ", "i̇", "i", "I"}, "ı", "I", 3},
    {"AnEmptyTextRunsAnEmptyCaption", {"Да", "", "non", "non"}, "", "", 2},
};

class ActionFor : public ::testing::TestWithParam<ActionCase>
{
};

} // namespace

// The captions are UTF-8 byte literals, so each is converted before actionFor compares them.
TEST_P(ActionFor, RunsTheActionThatGoPicks)
{
    const ActionCase& c = GetParam();
    std::array<QString, 4> captions;
    for (size_t i = 0; i < 4; ++i)
        captions[i] = QString::fromUtf8(c.captions[i]);
    EXPECT_EQ(actionFor(QString::fromUtf8(c.typed), captions, QString::fromUtf8(c.thing)), c.runs);
}

// gtest needs each instantiated name to be unique and made only of letters, digits and
// underscores, which every case name here is.
INSTANTIATE_TEST_SUITE_P(Texts, ActionFor, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The five slots are choices 1 to 4 and then the secret action, and a null pointer skips its slot.
// Here slot index 1 is the first match, so choice 2 runs even though the secret action also
// matches.
TEST(ActionForLowered, ANullActionNeverMatches)
{
    const QString same = QStringLiteral("да");
    const std::array<const QString*, 5> actions = {nullptr, &same, nullptr, nullptr, &same};
    EXPECT_EQ(actionForLowered(same, actions), 2);
    const std::array<const QString*, 5> onlySecret = {nullptr, nullptr, nullptr, nullptr, &same};
    EXPECT_EQ(actionForLowered(same, onlySecret), kSecretAction);
    const std::array<const QString*, 5> none{};
    EXPECT_EQ(actionForLowered(QString(), none), kNoAction); // should run nothing
}

TEST(ScriptFieldOf, NamesTheScriptOfEachAction)
{
    // The results are the script column names used in the quest tables of the other tests: d1 to
    // d4 for choices, dthing for the secret action.
    EXPECT_EQ(scriptFieldOf(kSecretAction), QStringLiteral("dthing"));
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(scriptFieldOf(n), QStringLiteral("d%1").arg(n));
}

// The comparison without lowering against lowering both texts, on every character of the basic
// plane paired with its neighbour and its own lower case, and on generated texts that mix
// Cyrillic, ASCII, letters whose lower case is longer, Greek sigmas and surrogate pairs.
TEST(EqualLowered, AgreesWithLoweringBothTexts)
{
    // This is the reference: full lower-casing of both texts followed by exact comparison, which
    // equalLowered must reproduce without building lowered copies.
    const auto lowered = [](const QString& a, const QString& b) {
        return a.toLower() == b.toLower();
    };
    // Lone surrogates are skipped because a single UTF-16 unit in the surrogate range is not a
    // character. The neighbour of U+D7FF jumps to U+E000 for the same reason.
    for (char32_t c = 0; c < 0x10000; ++c) {
        if (QChar::isSurrogate(c))
            continue;
        const QString one(QChar(static_cast<char16_t>(c)));
        const QString next(QChar(static_cast<char16_t>(c + 1 == 0xD800 ? 0xE000 : c + 1)));
        const QString upper = one.toUpper();
        // Any character must equal its own lower case, whatever its upper and lower forms are.
        ASSERT_TRUE(equalLowered(one, one.toLower())) << int(c);
        ASSERT_EQ(equalLowered(upper, one), lowered(upper, one)) << int(c);
        ASSERT_EQ(equalLowered(one, next), lowered(one, next)) << int(c);
    }

    // The pieces mix letters whose one-character case mapping differs from full mapping, combining
    // sequences, the empty string, surrogate pairs and the titlecase digraph forms. Concatenations
    // of these can break a character-by-character comparison.
    const QStringList pieces = {"а", "А", "ё", "Ё", "a", "A", " ", "İ", "i̇", "i", "I", "ı",
                                "Σ", "σ", "ς", "ß", "ẞ", "𝐀", "𐐀", "𐐨", "",  "Ǆ", "ǅ", "ǆ"};
    // A fixed seed makes any failing pair reproduce on the next run.
    std::mt19937 random(7);
    const auto text = [&] {
        QString t;
        // Texts run from zero to four pieces, so empty texts are compared too.
        const auto length = random() % 5;
        for (unsigned i = 0; i < length; ++i)
            t += pieces[static_cast<qsizetype>(random() % pieces.size())];
        return t;
    };
    for (int i = 0; i < 20000; ++i) {
        const QString a = text();
        // Half the time b is a's upper case. This makes matching pairs common, where random texts
        // alone would almost never match.
        const QString b = random() % 2 ? text() : a.toUpper();
        ASSERT_EQ(equalLowered(a, b), lowered(a, b)) << a.toStdString() << " / " << b.toStdString();
    }
}

// For one field value, offersChoice says whether a choice with this caption is shown, and
// hasSecretAction whether it counts as the secret action. Only exactly "non" hides a choice, and
// only null disables both.
TEST(RoomRules, ChoicesAndSecretActionsTheDisplayOffers)
{
    struct Case
    {
        NullableText field;
        bool offered; // as a choice's caption
        bool secret;  // as the secret action
    };
    const Case cases[] = {
        {std::nullopt, false, false}, // a null stops the display
        {QStringLiteral("non"), false, true},
        {QStringLiteral("Non"), true, true},
        {QStringLiteral("non "), true, true},
        {QString(), true, true}, // Go with an empty action box runs it
        {QStringLiteral("ключ"), true, true},
    };
    for (const Case& c : cases) {
        const QString shown = c.field.value_or(QStringLiteral("<null>"));
        EXPECT_EQ(offersChoice(c.field), c.offered) << shown.toStdString();
        EXPECT_EQ(hasSecretAction(c.field), c.secret) << shown.toStdString();
        // showsChoice takes a plain text, so it is checked only on non-null fields, where it must
        // agree with offersChoice.
        if (c.field) {
            EXPECT_EQ(showsChoice(*c.field), c.offered) << shown.toStdString();
        }
    }
}
