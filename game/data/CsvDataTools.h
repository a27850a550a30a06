#pragma once
// Reads the game's comma-separated tables into maps from integer id to a typed row.
// Format: UTF-8 text, rows separated by line feeds (empty lines dropped), the first line is
// a header and never read, values separated by commas with no quoting; the first value of
// a row is its key. A row type lists its fields in column order (CsvFields()); a value
// that does not parse as its field's kind is logged and leaves the field at its default.
// Used once per table by each manager on its first use.
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// One column of a row type: its name and the member it fills.
template <class T>
struct CsvField {
    enum class Kind { Int, Float, Text };
    const char* name;
    Kind kind;
    int T::*intMember = nullptr;
    float T::*floatMember = nullptr;
    std::string T::*textMember = nullptr;

    CsvField(const char* n, int T::*m) : name(n), kind(Kind::Int), intMember(m) {}
    CsvField(const char* n, float T::*m) : name(n), kind(Kind::Float), floatMember(m) {}
    CsvField(const char* n, std::string T::*m) : name(n), kind(Kind::Text), textMember(m) {}
};

// Rows keyed by id, kept in file order. Rows never move once the table is read, so
// pointers handed out by Find stay valid for the table's life.
template <class T>
class CsvTable {
public:
    const T* Find(int id) const {
        auto it = index_.find(id);
        return it == index_.end() ? nullptr : &rows_[it->second];
    }
    bool Contains(int id) const { return index_.count(id) != 0; }
    const std::vector<T>& Rows() const { return rows_; }
    const std::vector<int>& Keys() const { return keys_; }
    std::size_t size() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }
    // Adds a row; a key already present keeps its first row and the call returns false.
    bool Add(int id, T row) {
        if (Contains(id)) return false;
        index_.emplace(id, rows_.size());
        rows_.push_back(std::move(row));
        keys_.push_back(id);
        return true;
    }
    void Clear() {
        rows_.clear();
        keys_.clear();
        index_.clear();
    }

private:
    std::vector<T> rows_;
    std::vector<int> keys_;
    std::unordered_map<int, std::size_t> index_;
};

class CsvDataTools {
public:
    // The table at resource `path` ("CSV/player_list"), in file order.
    template <class T>
    static CsvTable<T> ReadCsvData(std::string_view path) {
        return ReadCsvText<T>(LoadTableText(path), path);
    }

    // The same from text already in memory; `path` names the table in log lines. Used by
    // the content tools, which read tables from the source tree.
    template <class T>
    static CsvTable<T> ReadCsvText(std::string_view text, std::string_view path) {
        CsvTable<T> table;
        for (auto& [key, pieces] : ReadCsvToDic(text, path)) {
            T row{};
            const auto& fields = T::CsvFields();
            for (std::size_t i = 0; i < fields.size(); ++i) {
                const CsvField<T>& field = fields[i];
                const std::string* piece = i < pieces.size() ? &pieces[i] : nullptr;
                Fill(row, field, piece, path);
            }
            table.Add(key, std::move(row));
        }
        return table;
    }

    // The pieces of one line split at commas (empty pieces kept).
    static std::vector<std::string> SplitValues(std::string_view line);
    // Trims blanks (space, tab, CR, LF) from both ends.
    static std::string Trim(std::string_view text);

private:
    // Each row after the header as its value strings, keyed by its first value; a
    // repeated key is logged and its later row skipped.
    static std::vector<std::pair<int, std::vector<std::string>>> ReadCsvToDic(std::string_view text,
                                                                              std::string_view path);
    // The table text's non-empty lines.
    static std::vector<std::string_view> GetDataArray(std::string_view text);
    static std::string LoadTableText(std::string_view path);

    static bool ParseIntField(const std::string* piece, int& out, std::string& why);
    static bool ParseFloatField(const std::string* piece, float& out, std::string& why);
    static void LogBadValue(std::string_view why, std::string_view typeName, std::string_view fieldType,
                            std::string_view fieldName, const std::string* piece, std::string_view path);

    template <class T>
    static void Fill(T& row, const CsvField<T>& field, const std::string* piece, std::string_view path) {
        std::string why;
        switch (field.kind) {
            case CsvField<T>::Kind::Int:
                if (!ParseIntField(piece, row.*field.intMember, why))
                    LogBadValue(why, T::kCsvTypeName, "int", field.name, piece, path);
                break;
            case CsvField<T>::Kind::Float:
                if (!ParseFloatField(piece, row.*field.floatMember, why))
                    LogBadValue(why, T::kCsvTypeName, "float", field.name, piece, path);
                break;
            case CsvField<T>::Kind::Text:
                if (piece)
                    row.*field.textMember = Trim(*piece);
                else
                    LogBadValue("the row has no value for this column", T::kCsvTypeName, "string", field.name, piece,
                                path);
                break;
        }
    }
};
