#pragma once
// What one add (a folder, a drop, a command line) tells the user about the
// files it refused: one message, however many there were.
#include <QString>
#include <cstdint>
#include <vector>

struct AddRefusal {
  int stringNumber;  // the reason
  QString path;      // file-system form
};

struct AddMessage {
  QString text;     // empty when nothing was refused
  QString details;  // every refused path by reason; empty for a single refusal
};

// A single refusal reads as the catalogue always told one: the reason, then
// the path in "( )". Several: how many, each reason with its count and the
// first few names, and every path in the details.
AddMessage ComposeAddMessage(const std::vector<AddRefusal>& refusals, std::uint16_t language);
