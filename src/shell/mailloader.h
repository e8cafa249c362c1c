#pragma once
// What the program does with the mail module beyond making its panel (mailseam.h).
namespace qm {

class DataModule;

// Moves passwords an older database kept in the account table to the secret store. The
// mail module is loaded only when there are any.
void moveAccountPasswords(DataModule *data);

} // namespace qm
