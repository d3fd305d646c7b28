// The report "QLradici.txt" of the unit-root tests and their `print unit_root` keys.
#include "files/c_format.h"
#include "timeseries/bridge_laws.h"
#include "timeseries/report_numbers.h"
#include "timeseries/unit_root.h"

#include <cmath>

namespace quilmor {

namespace {

// A case other than `constant` gets the trend label. The trailing blanks are part of the text,
// written before the tab that starts the next column.
const char* case_name(UnitRootCase terms)
{
    return terms == UnitRootCase::constant ? "costante (c)      " : "costante e trend (ct)";
}

// A number of the keys: the value, or not a number where the test has none.
double count_key(bool present, int value)
{
    // Zero is a legitimate lag order and also the field's default, so a test that was too short
    // has to give not a number instead of a 0 that would look like a chosen k.
    return present ? static_cast<double>(value) : std::numeric_limits<double>::quiet_NaN();
}

// The statistics, p-values and critical values need no guard, since their fields start as not a
// number and stay so when a test yields nothing; the ADF lag orders are plain ints and go through
// count_key. KPSS and Phillips-Perron have one lag key per pair, read from the first of the two,
// because the truncation depends on T alone and both tests of a pair share it. The lambdas capture
// nothing, which lets them stand in a constexpr table.
constexpr KeyRow<UnitRootTests> unit_root_keys[] = {
    {"observations", [](const UnitRootTests& t) { return static_cast<double>(t.observations); }},
    {"adf_c_lags",
     [](const UnitRootTests& t) { return count_key(!t.adf_c.too_short, t.adf_c.lags); }},
    {"adf_c_statistic", [](const UnitRootTests& t) { return t.adf_c.statistic; }},
    {"adf_c_p_value", [](const UnitRootTests& t) { return t.adf_c.p_value; }},
    {"adf_c_critical_1", [](const UnitRootTests& t) { return t.adf_c.critical_1; }},
    {"adf_c_critical_5", [](const UnitRootTests& t) { return t.adf_c.critical_5; }},
    {"adf_c_critical_10", [](const UnitRootTests& t) { return t.adf_c.critical_10; }},
    {"adf_ct_lags",
     [](const UnitRootTests& t) { return count_key(!t.adf_ct.too_short, t.adf_ct.lags); }},
    {"adf_ct_statistic", [](const UnitRootTests& t) { return t.adf_ct.statistic; }},
    {"adf_ct_p_value", [](const UnitRootTests& t) { return t.adf_ct.p_value; }},
    {"adf_ct_critical_1", [](const UnitRootTests& t) { return t.adf_ct.critical_1; }},
    {"adf_ct_critical_5", [](const UnitRootTests& t) { return t.adf_ct.critical_5; }},
    {"adf_ct_critical_10", [](const UnitRootTests& t) { return t.adf_ct.critical_10; }},
    {"kpss_lags", [](const UnitRootTests& t) { return static_cast<double>(t.kpss_level.lags); }},
    {"kpss_level_statistic", [](const UnitRootTests& t) { return t.kpss_level.statistic; }},
    {"kpss_level_p_value", [](const UnitRootTests& t) { return t.kpss_level.p_value; }},
    {"kpss_trend_statistic", [](const UnitRootTests& t) { return t.kpss_trend.statistic; }},
    {"kpss_trend_p_value", [](const UnitRootTests& t) { return t.kpss_trend.p_value; }},
    {"pp_lags", [](const UnitRootTests& t) { return static_cast<double>(t.pp_c.lags); }},
    {"pp_c_statistic", [](const UnitRootTests& t) { return t.pp_c.statistic; }},
    {"pp_c_p_value", [](const UnitRootTests& t) { return t.pp_c.p_value; }},
    {"pp_ct_statistic", [](const UnitRootTests& t) { return t.pp_ct.statistic; }},
    {"pp_ct_p_value", [](const UnitRootTests& t) { return t.pp_ct.p_value; }},
};

void append_number(std::string& out, double value)
{
    append_report_number(out, value);
}

// One line of a Dickey-Fuller table: the case, k (ADF), T, the statistic, its p-value, the
// critical values and the verdict at 5 per cent.
void append_dickey_fuller_row(std::string& out, const DickeyFullerTest& test, bool with_lags)
{
    c_append(out, "  %s", case_name(test.terms));
    // Tested before anything else is printed: without a regression there is no k or T to show, so
    // the row ends after the case name.
    if (test.too_short) {
        out += "\tserie troppo corta per questo test (servono almeno i parametri della "
               "regressione + 2 osservazioni)\r\n";
        return;
    }
    // For Phillips-Perron `lags` holds the Bartlett truncation, which its section's introduction
    // already gives, so those rows leave it out.
    if (with_lags)
        c_append(out, "\tk = %i", test.lags);
    c_append(out, "\tT = %i\t", test.observations);
    // An undefined statistic still leaves a meaningful k and T, hence this test comes after them.
    // It also keeps not a number away from the verdict below, where a comparison with it would be
    // false and read as "not rejected".
    if (!test.defined) {
        out += "non definito (serie costante o adattamento esatto)\r\n";
        return;
    }
    out += "statistica ";
    append_number(out, test.statistic);
    out += "\tp-value ";
    append_number(out, test.p_value);
    out += "\tvalori critici 1% ";
    append_number(out, test.critical_1);
    out += " 5% ";
    append_number(out, test.critical_5);
    out += " 10% ";
    append_number(out, test.critical_10);
    // The test is left-tailed: a tau of -3.10 against a critical value of -2.89 rejects the unit
    // root, -2.50 does not, and equality does not. The verdict uses the critical value and not the
    // p-value; the two come from different response surfaces, so close to the boundary they can
    // point different ways.
    out += test.statistic < test.critical_5
               ? "\r\n    al 5%: si rifiuta la radice unitaria\r\n"
               : "\r\n    al 5%: non si rifiuta la radice unitaria\r\n";
}

// The limiting law's upper 1, 5 and 10 per cent points, found once.
struct KpssPoints {
    // These are upper-tail points, so p1 is the largest and p10 the smallest.
    double p1, p5, p10;
};

const KpssPoints& kpss_points(BridgeLevel level)
{
    // The first call computes the quantiles of both levels, whichever one is asked for; later
    // calls only pick one. Initialisation of local statics is thread-safe, and the returned
    // reference stays valid because the objects outlive the call.
    static const KpssPoints first = {bridge_integral_quantile(0.01, BridgeLevel::first),
                                     bridge_integral_quantile(0.05, BridgeLevel::first),
                                     bridge_integral_quantile(0.10, BridgeLevel::first)};
    static const KpssPoints second = {bridge_integral_quantile(0.01, BridgeLevel::second),
                                      bridge_integral_quantile(0.05, BridgeLevel::second),
                                      bridge_integral_quantile(0.10, BridgeLevel::second)};
    return level == BridgeLevel::first ? first : second;
}

// Works like append_dickey_fuller_row, with the same two early exits, but the null hypothesis is
// the opposite one: rejecting here speaks against stationarity. `level` must match the test
// passed, as it selects the law whose critical points are printed.
void append_kpss_row(std::string& out, const char* name, const KpssTest& test, BridgeLevel level)
{
    c_append(out, "  %s", name);
    if (test.too_short) {
        out += "\tserie troppo corta per questo test (servono almeno i parametri della "
               "regressione + 2 osservazioni)\r\n";
        return;
    }
    c_append(out, "\tT = %i\t", test.observations);
    if (!test.defined) {
        out += "non definito (serie costante o adattamento esatto)\r\n";
        return;
    }
    out += "eta ";
    append_number(out, test.statistic);
    out += "\tvarianza di lungo periodo ";
    append_number(out, test.long_run_variance);
    out += "\tp-value ";
    append_number(out, test.p_value);
    // Fetched only after the early exits, so a report without a defined KPSS test never computes
    // the quantiles.
    const KpssPoints& points = kpss_points(level);
    out += "\tvalori critici asintotici 1% ";
    append_number(out, points.p1);
    out += " 5% ";
    append_number(out, points.p5);
    out += " 10% ";
    append_number(out, points.p10);
    // The p-value is an upper-tail probability, so a large eta gives a small one: 0.03 rejects
    // stationarity, while exactly 0.05 does not.
    out += test.p_value < 0.05 ? "\r\n    al 5%: si rifiuta la stazionarieta'\r\n"
                               : "\r\n    al 5%: non si rifiuta la stazionarieta'\r\n";
}

} // namespace

// Runs no test itself: it turns finished results into text and keys. Each section states its
// hypothesis and formulas first, then adds one row per case; the keys are filled from the same
// structure, so they carry the unformatted values.
ResultDescription describe_unit_root_tests(const UnitRootTests& tests,
                                           const std::string& series_name)
{
    ResultDescription d;
    d.word = unit_root_result_word;
    d.report_name = unit_root_report_name;
    std::string& out = d.report;
    out += "Test di radice unitaria\r\n";
    // The name is passed as an argument and not as the format, so a percent sign in it is printed
    // as it stands.
    if (!series_name.empty())
        c_append(out, "Serie: %s\r\n", series_name.c_str());
    c_append(out, "Osservazioni N = %i (y_1 ... y_N)\r\n\r\n", tests.observations);

    const DickeyFullerTest& adf = tests.adf_c;
    out += "ADF, Dickey-Fuller aumentato. H0: radice unitaria.\r\n";
    out +=
        "  Regressione OLS: Delta y_t = alpha [+ beta t] + gamma y_(t-1) + somma per i = 1 ... k "
        "di delta_i Delta y_(t-i) + e_t, t = k + 2 ... N; statistica tau = gamma / se(gamma)\r\n";
    // The constant case speaks for both ADF tests on whether k was automatic. The line shows the
    // limit before the sample cut it, for example 12 for N = 100 and 14 for N = 200, then the
    // limit left for each case. The chosen k appears in each row, since the two cases may settle
    // on different orders.
    if (adf.automatic)
        c_append(out,
                 "  k scelto dal minimo AIC = -2 log L + 2 (numero dei coefficienti), L "
                 "gaussiana, fra k = 0 ... k_max stimati tutti su t = k_max + 2 ... N; k_max = "
                 "floor(12 (N/100)^(1/4)) = %i, ridotto dove serve a lasciare almeno i parametri "
                 "+ 2 osservazioni (c: %i, ct: %i); il k scelto si stima di nuovo su t = k + 2 "
                 "... N\r\n",
                 adf_most_lags(tests.observations), tests.adf_c.most_lags, tests.adf_ct.most_lags);
    else
        c_append(out, "  k fissato a %i\r\n", adf.lags);
    // Added as plain text, which is why "5%" has a single percent sign; inside a c_append format
    // it would have to be doubled.
    out += "  p-value: superficie di risposta di MacKinnon (1994); valori critici: superfici di "
           "MacKinnon (2010) per le T osservazioni della regressione; esito: tau confrontato con "
           "il valore critico al 5%\r\n";
    append_dickey_fuller_row(out, tests.adf_c, true);
    append_dickey_fuller_row(out, tests.adf_ct, true);

    out += "\r\nKPSS. H0: stazionarieta' attorno al livello o al trend.\r\n";
    c_append(out,
             "  e_t residui OLS di y_t su una costante (livello) o su costante e trend t "
             "(trend), t = 1 ... N (T = N); S_t = e_1 + ... + e_t; eta = somma S_t^2 / (T^2 "
             "s^2); s^2 = g_0 + 2 somma per j = 1 ... l di (1 - j/(l + 1)) g_j, g_j = (1/T) "
             "somma e_t e_(t-j), l = floor(4 (T/100)^(1/4)) = %i\r\n",
             tests.kpss_level.lags);
    out += "  p-value: P(integrale da 0 a 1 di V(r)^2 dr > eta) nella legge limite (V ponte "
           "browniano per il livello, ponte browniano di secondo livello per il trend), dai suoi "
           "autovalori con la formula di Smirnov: esatto, non letto da una tavola; i valori "
           "critici sono i quantili della stessa legge\r\n";
    // The level test pairs with the first-level bridge and the trend test with the second-level
    // one; swapping them would print critical values of the wrong law.
    append_kpss_row(out, "livello", tests.kpss_level, BridgeLevel::first);
    append_kpss_row(out, "trend  ", tests.kpss_trend, BridgeLevel::second);

    out += "\r\nPhillips-Perron. H0: radice unitaria.\r\n";
    // This l is printed separately from the KPSS one because T is N - 1 here, and the two can
    // differ: with N = 245, KPSS has T = 245 and l = 5, while Phillips-Perron has T = 244 and l =
    // 4.
    c_append(out,
             "  Regressione OLS: y_t = alpha [+ beta t] + rho y_(t-1) + u_t, t = 2 ... N (T = N - "
             "1); t_rho = (rho - 1) / se(rho); g_j = (1/T) somma u_t u_(t-j); lambda^2 = g_0 + 2 "
             "somma per j = 1 ... l di (1 - j/(l + 1)) g_j, l = floor(4 (T/100)^(1/4)) = %i\r\n",
             tests.pp_c.lags);
    out += "  Z_t = sqrt(g_0 / lambda^2) t_rho - (lambda^2 - g_0) / (2 lambda) T se(rho) / s, s^2 "
           "la varianza dei residui (RSS / (T - parametri)); p-value e valori critici come per "
           "l'ADF\r\n";
    append_dickey_fuller_row(out, tests.pp_c, false);
    append_dickey_fuller_row(out, tests.pp_ct, false);

    append_keys(d.keys, unit_root_keys, tests);
    return d;
}

} // namespace quilmor
