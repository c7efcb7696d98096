#pragma once

#include "nullabletext.h"

#include <QString>

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace virn::authoring {

/// One room as the player's store hands it over: every field a text or null.
struct Room
{
    int number = 0; ///< its position in room order, from 1
    NullableText id;
    NullableText capt;
    NullableText hist;                    ///< may be left empty when read: only a null matters
    std::array<NullableText, 4> captions; ///< q1 to q4
    std::array<NullableText, 4> scripts;  ///< d1 to d4
    NullableText thing;
    NullableText dthing;

    /// Choice n (1 to 4) is offered: its caption is not null and not exactly "non".
    bool offers(int n) const;
    /// The `ID` as the store gives it, "пусто" for a null.
    QString idText() const;
    /// The title, empty for a null.
    QString title() const;
};

/// Memory for a large array, `bytes` long, aligned for any room; given back with
/// freeLargeArray and the same length.
void* allocateLargeArray(size_t bytes);
void freeLargeArray(void* memory, size_t bytes) noexcept;

/// Allocates the large arrays of a quest (its rooms, the room graph's exits: tens of megabytes
/// for a large quest) in memory that the system may back with huge pages: filled page by page,
/// each 4 KiB would cost a fault of its own.
template <typename T> struct LargeArrayAllocator
{
    using value_type = T;
    LargeArrayAllocator() = default;
    template <typename U> LargeArrayAllocator(const LargeArrayAllocator<U>&) noexcept {}
    T* allocate(size_t n) { return static_cast<T*>(allocateLargeArray(n * sizeof(T))); }
    void deallocate(T* memory, size_t n) noexcept { freeLargeArray(memory, n * sizeof(T)); }
    template <typename U> bool operator==(const LargeArrayAllocator<U>&) const noexcept
    {
        return true;
    }
};

/// The characters of the texts of a quest read from a file, in blocks that never move. A
/// room's text read this way refers to its characters here (QString::fromRawData), which
/// saves an allocation for each of the hundreds of thousands of fields of a large quest.
class TextStore
{
public:
    TextStore() = default;
    TextStore(const TextStore&) = delete;
    TextStore& operator=(const TextStore&) = delete;

    /// The text of UTF-8 bytes, decoded as QString::fromUtf8 decodes them; empty for none.
    QString fromUtf8(const char* bytes, qsizetype size);
    /// The decimal text of a whole number, as QString::number gives it.
    QString number(qint64 value);

private:
    // Room for `size` more characters, in the current block or a new one.
    char16_t* room(qsizetype size);
    // Keeps the first `size` characters at `start`, which room() gave.
    QString commit(const char16_t* start, qsizetype size);

    std::vector<std::unique_ptr<char16_t[]>> m_blocks;
    char16_t* m_free = nullptr;
    qsizetype m_left = 0;
};

/// Every room of a quest file, in room order.
struct Quest
{
    QString fileName; ///< the file's name as the command line gave it
    std::vector<Room, LargeArrayAllocator<Room>> rooms;
    /// The characters of the rooms' texts when they were read from a file in our own format:
    /// a text taken out of a room must not outlive the quest (or a copy of this pointer).
    std::shared_ptr<const TextStore> texts;

    int roomCount() const { return static_cast<int>(rooms.size()); }
    /// Room n, from 1.
    const Room& room(int n) const { return rooms.at(static_cast<size_t>(n - 1)); }
};

/// The name of the script field of choice n (1 to 4), or "dthing" for 0, the secret action.
QString scriptField(int source);

/// Reads the quest file at `path` through the player's store, opened as the player opens it
/// (the 4.0 provider, then once the 3.51 one), and walks its cursor over every room. Raises
/// the run-time error that the player would report for a file it cannot open.
Quest readQuest(const QString& path);

/// What is told of the rooms of a quest while it is read.
struct RoomSink
{
    /// A read of `roomCount` rooms begins; called again when the read starts over, after
    /// which the rooms come again from the first.
    std::function<void(int roomCount)> begin;
    /// The next room, in room order, complete and in its place in the quest.
    std::function<void(const Room& room)> room;

    explicit operator bool() const { return bool(room); }
};

/// Reads the quest as readQuest(path) does and tells `sink` of its rooms, in this thread. A
/// file in our own format is read on a thread of its own meanwhile, and each room is told as
/// soon as it is read.
Quest readQuest(const QString& path, const RoomSink& sink);

/// The rooms list: number, `ID`, title, the offered choices with where they lead, the secret
/// action and the endings marked.
QString roomList(const Quest& quest);

} // namespace virn::authoring
