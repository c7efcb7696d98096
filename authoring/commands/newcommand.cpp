// virnquest new: the commented beginning of a quest in its text form, a few rooms that use
// every command of the scripts, for an author to change and import.
#include "commandline.h"
#include "commandoutput.h"
#include "commands.h"
#include "nametaken.h"

namespace virn::authoring {

namespace {

// A bare file name, so without a positional argument the starter is written into the working
// folder.
const QString kDefaultName = QStringLiteral("quest.yaml");

// What `import` makes of it is a quest that `check` finds without an error or a warning. Its
// rooms before the two endings:
const char* const kStarter =
    R"yaml(# Начало квеста Virn в текстовом виде (YAML): его написала команда «virnquest new».
# Измените комнаты, затем соберите файл квеста и проверьте его:
#   virnquest import quest.yaml      (пишет data.mdb)
#   virnquest check
# Подробно о формате: man 5 virn.
#
# Квест — список комнат. Каждая комната начинается с «- » и состоит из строк
# «поле: значение» с одинаковым отступом. Номер комнаты — её место в списке:
# первая — комната 1 (с неё начинается игра), вторая — 2 и так далее. Сценарии
# называют комнаты по номеру, поэтому новую комнату добавляйте в конец списка.
# ID — ключ записи в файле; номера он не задаёт, и его можно не писать.
#
# Поля комнаты:
#   capt    название комнаты, его видно в заголовке окна (до 40 знаков)
#   hist    рассказ; после «|» идёт текст из нескольких строк с отступом
#   q1..q4  надписи четырёх выборов (до 40 знаков); non — выбора нет
#   d1..d4  сценарий выбора: что сделает «Идти» (до 40 знаков)
#   thing   секретное действие: его не видно, его можно только ввести
#   dthing  сценарий секретного действия (до 50 знаков)
#
# Команды сценария, через точку с запятой:
#   % 3            перейти в комнату 3
#   msg "Текст"    показать сообщение
#   rndm 1         перейти наугад в комнату 1 или 2
#   rand "% 4,% 3" выполнить наугад первый или второй вариант
#   end 5          перейти в комнату 5 и закончить игру
# Значение, которое начинается с «%» или с кавычки или содержит «: » или « #»,
# пишите в кавычках: "% 2" или '% 2'.

# Комната 1: с неё начинается игра.
- ID: 1
  capt: У старого моста
  hist: |-
    Вечер. Вы стоите у старого деревянного моста.
    За рекой светится окно сторожки, внизу шумит вода.
  q1: Перейти мост
  q2: Бросить монетку
  q3: Спуститься к реке
  # Четвёртого выбора нет: non прячет кнопку, а его сценарий пуст.
  q4: non
  d1: "% 2"
  # Сообщение, затем наугад комната 1 или 2 (rndm всегда выбирает из этих двух).
  d2: msg "Монетка падает в траву."; rndm 1
  d3: "% 3"
  d4: ""
  # Секретное действие: его не видно, но если ввести «посвистеть» и нажать
  # «Идти», выполнится dthing.
  thing: посвистеть
  dthing: msg "Из-за реки кто-то свистит в ответ."

# Комната 2.
- ID: 2
  capt: Другой берег
  hist: Тропинка ведёт к сторожке. Дверь приоткрыта, внутри горит печка.
  q1: Войти в сторожку
  q2: Пойти напрямик через кусты
  q3: Вернуться на мост
  q4: non
  d1: "% 4"
  # Наугад одно из двух: комната 4 или комната 3.
  d2: rand "% 4,% 3"
  d3: "% 1"
  d4: ""
  # В комнате без секретного действия thing — тоже non.
  thing: non
  dthing: ""

# Комната 3.
- ID: 3
  capt: У реки
  hist: Холодная вода бежит по камням. Вдоль берега вьётся тропинка.
  q1: Умыться
  q2: Идти вдоль берега
  q3: Подняться к мосту
  q4: non
  # Только сообщение: игрок остаётся в этой комнате.
  d1: msg "Вода ледяная!"
  d2: "% 2"
  d3: "% 1"
  d4: ""
  # Тайная концовка: ввести «нырнуть».
  thing: нырнуть
  dthing: end 6

# Комната 4.
- ID: 4
  capt: Сторожка
  hist: Старый сторож греется у печки. «Заходи, путник, — говорит он. — Ночь длинная».
  q1: Остаться на ночь
  q2: Спросить дорогу
  q3: non
  q4: non
  # end 5: игра переходит в комнату 5 и на ней заканчивается.
  d1: end 5
  d2: msg "Дорога одна — через мост."; % 1
  d3: ""
  d4: ""
  thing: non
  dthing: ""

)yaml";

// An ending of the beginning: a room with no choice and no secret action, after the comment
// `comment` and its ID, title and story.
QByteArray endingRoom(const char* comment, int id, const char* title, const char* story)
{
    // Builds the room as YAML text in the same layout as the rooms of kStarter: the comment line,
    // "- ID:" at column zero and every field indented by two spaces. The title and story go in
    // unquoted, as plain scalars. The two callers' texts start with neither "%" nor a quote and
    // contain neither ": " nor " #", the cases for which the starter's own help asks for quotes.
    // Every choice is non, every script is an empty string and there is no secret action, so the
    // room ends the game.
    return QByteArray(comment) + "\n- ID: " + QByteArray::number(id) + "\n  capt: " + title +
           "\n  hist: " + story + R"yaml(
  q1: non
  q2: non
  q3: non
  q4: non
  d1: ""
  d2: ""
  d3: ""
  d4: ""
  thing: non
  dthing: ""
)yaml";
}

QByteArray starter()
{
    // kStarter ends with a blank line after room 4, and the "\n" between the endings gives room 6
    // a blank line too. Room 5 and room 6 are the targets of "end 5" in room 4 and "end 6" in room
    // 3's dthing. Their IDs and their places in the list must stay 5 and 6, because scripts name
    // rooms by their place in the list.
    return QByteArray(kStarter) +
           endingRoom("# Комната 5: концовка. Выборов нет, в ней игра заканчивается.", 5, "Утро",
                      "Вы проснулись в тёплой сторожке. За окном светает. Конец.") +
           "\n" +
           endingRoom("# Комната 6: тайная концовка.", 6, "Клад",
                      "На дне реки блестит старый сундук, полный монет. Это тайная концовка.");
}

} // namespace

// Writes the starter text to a file and prints how to import it. The exit status is kExitUsage
// when parsing, the permission check or the write fails, and kExitOk otherwise.
int runNew(const QStringList& arguments)
{
    CommandLine line(QStringLiteral("new"), QStringLiteral("[--force] [ИМЯ]"),
                     QStringLiteral("Пишет начало квеста в текстовом виде YAML: несколько комнат "
                                    "с пояснениями и примером\nкаждой команды сценария. По "
                                    "умолчанию ИМЯ — quest.yaml в рабочей папке; существующий\n"
                                    "файл заменяется только с --force. Файл квеста из него: "
                                    "virnquest import ИМЯ."),
                     1);
    line.addForceOption(QStringLiteral("заменить файл, если он уже есть"));
    if (const auto status = line.parse(arguments))
        return *status;
    // Only the first positional argument is used as the name. For example, "virnquest new" writes
    // quest.yaml and "virnquest new a.yaml" writes a.yaml.
    const QString name = line.files().isEmpty() ? kDefaultName : line.files().first();
    // One Overwrite mode, taken from the parsed line, is passed to both the check and the write,
    // so they cannot disagree about an existing file.
    const Overwrite overwrite = overwriteOf(line);
    // The || stops at the first failure, so when mayWriteOutput refuses, starter() is never built
    // and nothing is written.
    if (!mayWriteOutput(line.command(), name, overwrite) ||
        !writeOutputFile(line.command(), name, starter(), overwrite))
        return kExitUsage;
    // The count of six is fixed text: it matches the four rooms of kStarter plus the two endings
    // added by starter(), and must be changed along with them.
    printOut(QStringLiteral("%1: начало квеста из 6 комнат. Файл квеста из него: virnquest "
                            "import %1")
                 .arg(name));
    return kExitOk;
}

} // namespace virn::authoring
