// Texts of the transformations' refusals.
#include "transform/transform_result.h"

namespace quilmor {

// Gives each refusal the Italian text of its warning box, and tells whether that box is owned by
// the main window. The switch names every enumerator and has no default, so a compiler can warn
// when a new one lacks its text. Refusal::none breaks out to the empty string at the end. The
// texts are string literals: they live as long as the program and callers must not free them.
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
    case Refusal::width_not_positive:
        return "L'ampiezza deve essere un numero intero positivo!";
    case Refusal::series_shorter_than_window:
        return "La serie è troppo corta per una media mobile di questa ampiezza!";
    case Refusal::lambda_not_valid:
        return "Lambda deve essere un numero non negativo!";
    case Refusal::series_too_short_for_filter:
        return "La serie è troppo corta per il filtro HP: servono almeno 3 valori!";
    case Refusal::series_not_numeric:
        return "Nella serie vi sono dei valori non numerici! Non è possibile applicare il "
               "filtro HP!";
    case Refusal::none:
        break;
    }
    return "";
}

bool refusal_has_owner_window(Refusal refusal)
{
    // Only the quotient between series answers false; Refusal::none, which has no box, answers
    // true.
    return refusal != Refusal::division_by_zero_series;
}

} // namespace quilmor
