// The input stage of the single-sequence analyzer: the FASTA descriptor, the cleaning of
// accession titles and blanks, upper-casing, ambiguous-residue substitution and the
// readability test. Standard library only, no Qt. Texts are UTF-8; positions count from 1.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace draveth {

inline constexpr int kMinSequenceLength = 60;
inline constexpr int kMaxSequenceLength = 5000;
// The most text an input file may hold: a thousand times what a sequence of kMaxSequenceLength
// residues with its descriptor and line breaks needs, so that no real input comes near it,
// while a proteome given by mistake is refused after reading just that much.
inline constexpr std::size_t kLongestInputTextBytes = std::size_t{16} << 20;
// The descriptor shown for an input without ">" (the batch scorer has its own, without the
// full stop).
inline constexpr char kNoDescriptorText[] = "No FASTA descriptor.";
inline constexpr char kUnreadableSequenceMessage[] =
    "Unreadable sequence. Sequence must contain only single-letter code amino acids except in "
    "properly formatted FASTA sequence.";

// The lines in order, each followed by one line feed; no lines give the empty text.
std::string JoinInputLines(const std::vector<std::string>& lines);

// The descriptor of a text that contains ">": from the first ">" through the line feed that
// ends its line or, when the text holds a "]", the line that holds the last "]" (line feeds
// included). Empty when that last "]" stands above the ">"; runs to the end of the text when
// no line feed follows.
std::string ExtractFastaDescriptor(std::string_view text);

// Removes accession titles ("NC_"/"AC_" ... "complete sequence" or "complete genome"), then,
// for a non-empty text, every space, carriage return and line feed. Each title pass stops
// after a full sweep of the text that deletes nothing, so it always ends; a phrase present
// only in other letter cases has no exact occurrence to delete through and removes nothing.
std::string CleanSequenceText(std::string_view text);

// True when the text is not empty and holds only the letters A-Z and a-z.
bool IsLettersOnly(std::string_view text);

struct SequenceInput {
  std::string descriptor;  // shown as the FASTA descriptor
  std::string sequence;    // cleaned, upper-cased, substituted
  std::size_t length = 0;  // characters of `sequence`
  bool readable = false;   // letters only and 60 .. 5000 residues
};

// The whole input stage on one joined input text.
SequenceInput PrepareSequenceInput(std::string_view joinedText);

}  // namespace draveth
