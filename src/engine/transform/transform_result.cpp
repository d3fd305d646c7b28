// Texts of the transformations' refusals.
#include "transform/transform_result.h"

namespace quilmor {

// Maps each refusal to its fixed warning text and tells whether the box has an owner window. The
// texts are string literals, so the returned pointer stays valid for the whole run and must not be
// freed.
const char* refusal_message(Refusal refusal)
{
    switch (refusal) {
    case Refusal::reciprocal_of_zero:
        return "Nella serie vi sono dei valori nulli! Non è possibile calcolare il reciproco!";
    case Refusal::logarithm_of_not_positive:
        return "Nella serie vi sono dei valori minori o uguali a zero! Non è possibile calcolare "
               "il logaritmo!";
    case Refusal::negative_power_of_zero:
        return "Nella serie vi sono dei valori nulli e, quindi, l'esponente non può essere "
               "negativo!";
    case Refusal::division_by_zero_series:
        return "Nella serie vi sono dei valori nulli! Non è possibile effettuare la divisione!";
    // Falls through to the empty string, so the caller never receives null.
    case Refusal::none:
        break;
    }
    return "";
}

bool refusal_has_owner_window(Refusal refusal)
{
    return refusal != Refusal::division_by_zero_series;
}

} // namespace quilmor
