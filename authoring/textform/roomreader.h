#pragma once

#include "textplaces.h"

#include <yaml-cpp/eventhandler.h>

#include <set>

namespace virn::textform {

/// The span of line `line` (from 1) of `text` without its line break; empty for line 0.
TextSpan lineSpan(const QByteArray& text, int line);

/// Turns the YAML parser's events on a part of a text into rooms with their places: the text
/// must be one list of rooms, each a set of fields whose values are texts or nulls. A damaged
/// field is noted and reading goes on; a damaged structure is noted and reading stops there.
class RoomReader : public YAML::EventHandler
{
public:
    /// Reads the part of `text` from `base` on, where the rooms' IDs follow `lastId`; `entries`
    /// (if any) are the room entries that the rooms' places are taken from; `baseLine` is the
    /// number of lines before `base`, counted when it is -1.
    RoomReader(const QByteArray& text, qsizetype base, qint64 lastId,
               const std::vector<TextSpan>* entries, int baseLine = -1);

    /// Parses `part` (the bytes of the text from `base` on), noting every damage.
    void run(const QByteArray& part);
    /// After run over the whole text: notes what a whole text lacks.
    void finish();
    /// After run over one entry: keeps the room read so far of a damaged entry.
    void finishEntry(TextSpan entry);

    ReadText read;
    qsizetype stoppedAt = -1; ///< where reading stopped at a damage, -1 if it did not

    void OnDocumentStart(const YAML::Mark& mark) override;
    void OnDocumentEnd() override {}
    void OnNull(const YAML::Mark& mark, YAML::anchor_t) override;
    void OnAlias(const YAML::Mark& mark, YAML::anchor_t) override;
    void OnScalar(const YAML::Mark& mark, const std::string& tag, YAML::anchor_t,
                  const std::string& value) override;
    void OnSequenceStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t,
                         YAML::EmitterStyle::value style) override;
    void OnSequenceEnd() override;
    void OnMapStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t,
                    YAML::EmitterStyle::value style) override;
    void OnMapEnd() override;

private:
    enum class State
    {
        Start,
        List,
        Key,
        Value,
        Finished,
    };

    qsizetype offsetOf(const YAML::Mark& mark) const;
    int lineOf(const YAML::Mark& mark) const;
    void note(TextSpan span, int line, const QString& message);
    void note(const YAML::Mark& mark, const QString& message);
    [[noreturn]] void stop(const YAML::Mark& mark, const QString& message);
    [[noreturn]] void stopNested(const YAML::Mark& mark);
    void setKey(const YAML::Mark& mark, const std::string& value);
    void setValue(const YAML::Mark& mark, const NullableText& value, TextSpan span);
    void placeScalar(const YAML::Mark& mark, const std::string& tag, const std::string& value);
    void startRoom(const YAML::Mark& mark);
    void endRoom();
    /// A list or a set of fields that starts inside one being skipped, or where a field's
    /// value should stand (noted, unless the value is left out anyway): skipped whole. False
    /// for one that the text's structure holds.
    bool skipsCollection(const YAML::Mark& mark);
    void skipped(); ///< a nested collection being skipped has ended

    const QByteArray& m_text;
    qsizetype m_base;
    int m_baseLine;
    const std::vector<TextSpan>* m_entries;

    State m_state = State::Start;
    int m_documents = 0;
    int m_skipDepth = 0;      ///< depth inside a collection skipped as a wrong value
    bool m_skipValue = false; ///< the value of an unknown or repeated key is left out
    bool m_listFlow = false;  ///< the list of rooms is a flow collection
    bool m_flow = false;      ///< the room is in a flow collection
    std::vector<TextSpan> m_ownEntries;
    bool m_inRoom = false;
    Room m_room;
    RoomPlace m_place;
    qint64 m_key = 0;
    bool m_hasId = false;
    qint64 m_lastId = 0;
    int m_roomLine = 0;
    QString m_field;
    int m_fieldIndex = -1; ///< -1 for ID
    TextSpan m_keySpan;
    qsizetype m_keyColumn = 0;
    qsizetype m_lastEnd = 0; ///< the end of the last thing read
    std::set<QString> m_seen;
};

} // namespace virn::textform
