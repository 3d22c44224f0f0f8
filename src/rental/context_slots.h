#pragma once

namespace jiema {

struct RentalContext;

// The pool and the thread object call plain routines with integer arguments only. A routine finds its
// context through the small number its run registered it under.
//
// Registering the same context again gives the same number; -1 when every slot is taken.
int RegisterRentalContext(RentalContext& context);
// Frees the context's slot (no routine of it may run any more).
void UnregisterRentalContext(RentalContext& context);
// The context registered under `slot`, nullptr when none is.
RentalContext* RentalContextAt(int slot);

}  // namespace jiema
