// Records in memory: a statement formats into, or reads from, character
// storage of the program's instead of a stream. Either an area of
// record_count records of record_length characters each (written records
// padded with blanks to that length), or the lines of a text: on input
// the text's lines, on output records of any length joined by LF in the
// unit's own store. There is no carriage control: the first character of
// a record is data.
#pragma once

#include "record_unit.h"

constexpr const char* MEMORY_UNIT_NAME = "MEMORY";

// The numbers of the faults of records in memory.
constexpr Int32 MEMORY_RECORD_TOO_LONG = 6213;
constexpr Int32 MEMORY_PAST_LAST_RECORD = 6214;
constexpr Int32 MEMORY_AREA_REFUSED = 6732;

// Records of fixed length kept elsewhere (a file's records by number),
// which the memory unit reads and writes one at a time through an area of
// one record.
class RecordStore {
public:
    // The next record's bytes and their count: the record length, fewer
    // where the end of the file cuts it, 0 past that end.
    virtual const char* load_next(Int32& length) = 0;
    // The record just written, padded with blanks to its length.
    virtual void store_next(const char* bytes, Int32 length) = 0;

protected:
    ~RecordStore() = default;
};

class MemoryUnit final : public RecordUnit {
public:
    constexpr MemoryUnit() = default;

    // What the statement works on, bound at its begin. Nothing outside
    // the area is read or written.
    void bind_output(char* area, Int32 record_length, Int32 record_count);
    void bind_output_lines();
    void bind_input(const char* area, Int32 record_length, Int32 record_count);
    void bind_input_lines(const char* text, Int32 length);
    // Records of a store: output through area, the room of one record.
    void bind_store_output(RecordStore* records, char* area, Int32 record_length);
    void bind_store_input(RecordStore* records, Int32 record_length);
    void release_storage();

    // After an output statement: the records it wrote, and the characters
    // written into the last of them before its padding. Written lines are
    // joined by LF, with none after the last, and stay in the unit's store
    // until the next output statement on it.
    Int32 records_written() const { return record_index; }
    Int32 last_record_length() const { return last_length; }
    const char* lines_text() const { return store; }
    Int32 lines_length() const { return store_length > 0 ? store_length - 1 : 0; }

    const char* report_name() const override { return MEMORY_UNIT_NAME; }
    Int32 list_record_length() const override { return lines ? 0 : record_length; }
    void start_output_statement(bool holds) override;
    void start_input_statement(bool holds) override;

    void end_output_record() override;
    void continue_output_record() override {}
    void abandon_output_record() override {}

    void unread_input_char() override;
    void end_input_record() override;
    void keep_input_record() override {}
    void drop_input_record() override {}
    void reset_input_unit() override {}
    void reset_after_report() override {}

private:
    void make_output_room(long long through) override;
    int next_input_char_slowly(Int32 end_of_file_error) override;
    void refill_input_run() override;
    const char* kept_record_start() const override { return record_start; }
    void set_input_mark() override { mark = in_next; }
    const char* input_mark() const override { return mark; }
    void clear_input_mark() override { mark = nullptr; }

    void start_output_record();
    void start_input_record();
    void step_into_record_end();
    void set_next_run(Int32 end_of_file_error);

    bool lines = false;
    RecordStore* store_of_records = nullptr;
    // The area, or the text read.
    char* area = nullptr;
    const char* input = nullptr;
    Int32 record_length = 0;
    Int32 record_count = 0;
    Int32 input_length = 0;

    // Output: the records ended, the last one's length, and whether the
    // current record lies past the last one of the area.
    Int32 record_index = 0;
    Int32 last_length = 0;
    bool past_last_record = false;
    // Output lines: the store, and the bytes of the records ended in it.
    char* store = nullptr;
    Int32 store_capacity = 0;
    Int32 store_length = 0;

    // Input: the current record's characters, and where the next begins.
    const char* record_start = nullptr;
    const char* record_end = nullptr;
    Int32 next_record = 0;  // the index of the next record, or of its first byte in the text
    bool no_record = false;  // past the last record: reading is end of file
    // The line end a record's last column is followed by, given out as a
    // byte of its own so that fields stop there.
    char line_end = '\n';
    const char* mark = nullptr;
};

// The memory unit of the statements (one at a time).
MemoryUnit& memory_unit();
