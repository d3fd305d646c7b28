// Tests of the delimited-text import: a table of files as spreadsheets and statistics packages
// write them, each with the series files it must give byte for byte and the message it must say.
#include "files/csv_import.h"
#include "files/delimited_text.h"
#include "files/series_file.h"

#include "support/file_checks.h"

#include <QtTest>

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstring>
#include <optional>
#include <random>
#include <set>

using namespace quilmor;

namespace {

// "NAME=v1 v2;NAME2=..." in the file form of the values: the expected series files.
using Listing = QString;

// The listing of what an import gives, each value as the series writer writes it.
Listing listing_of(const CsvImport& import, const QString& folder)
{
    // Going through the real writer and back from disk makes the comparison cover the bytes of the
    // file, not just the values in memory. An import without columns gives an empty listing, which
    // is what the failed and asked cases expect.
    QStringList files;
    for (const ImportedColumn& column : import.columns) {
        const std::string path = (folder + '/').toStdString() + column.file_name;
        if (!write_series_file(path, column.values.data(), static_cast<int>(column.values.size())))
            return "cannot write " + QString::fromStdString(column.file_name);
        QString bytes = QString::fromStdString(read_bytes(path));
        // A write or line-end failure is returned as text, so it turns up in the caller's
        // comparison. This check must come before the chop, which would otherwise cut two
        // characters off the last value.
        if (!bytes.endsWith("\r\n"))
            return "no CR LF at the end of " + QString::fromStdString(column.file_name);
        bytes.chop(2);
        // With the last line end gone, each remaining CR LF stands between two values and becomes
        // one blank. A lone LF would stay in the text and make the comparison fail.
        files << QString::fromStdString(column.file_name) + '=' + bytes.replace("\r\n", " ");
    }
    return files.join(';');
}

// The summary takes the file names apart from the import, so this gives them in the order of the
// columns.
std::vector<std::string> file_names(const CsvImport& import)
{
    std::vector<std::string> names;
    for (const ImportedColumn& column : import.columns)
        names.push_back(column.file_name);
    return names;
}

} // namespace

// The enums travel through the test tables as metatypes, which addColumn and QFETCH look up by
// type. The macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(MissingPolicy)
Q_DECLARE_METATYPE(ImportStatus)
Q_DECLARE_METATYPE(HeaderRow)

class TestCsvImport : public QObject {
    Q_OBJECT

  private slots:
    // The first column of texts alone, asked for, comes back cell by cell for the rows kept:
    // a column with a missing cell or a number in it is not one.
    void the_text_column_comes_back_for_the_rows_kept()
    {
        // Nota holds a text, an empty cell and a number, and Valore holds numbers, so Mese is the
        // first column of texts alone. Etichetta would do as well but comes later.
        const std::string text = "Nota;Mese;Valore;Etichetta\n"
                                 "x;gen 2024;1;a\n"
                                 ";feb 2024;;b\n"
                                 "3;mar 2024;3;c\n";
        ImportOptions options{'.', MissingPolicy::leave_out_rows};
        CsvImport import = import_delimited_text(text, "dati.csv", options);
        // Positions count from 1, so 0 says that no text column was kept: Mese, the second column,
        // is reported as 2 once it is asked for.
        QCOMPARE(import.text_column, 0);
        QVERIFY(import.text_cells.empty());
        options.keep_text_column = true;
        import = import_delimited_text(text, "dati.csv", options);
        QCOMPARE(import.status, ImportStatus::imported);
        QCOMPARE(import.text_column, 2);
        // The February row has no Valore, so it is left out, and its label goes with it: labels
        // and values stay paired row by row.
        QCOMPARE(import.text_cells, (std::vector<std::string>{"gen 2024", "mar 2024"}));
        // Interpolation fills the gap between 1 and 3, so the February row is kept and its label
        // comes back too.
        options.missing = MissingPolicy::interpolate;
        import = import_delimited_text(text, "dati.csv", options);
        QCOMPARE(import.text_cells, (std::vector<std::string>{"gen 2024", "feb 2024", "mar 2024"}));
    }

    void imports_the_table_data()
    {
        // Each row gives the bytes of a file, the answers of the user and what must come out. A
        // decimal of '\0' means that no mark was answered and the import has to find it.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<char>("decimal");
        QTest::addColumn<MissingPolicy>("policy");
        QTest::addColumn<ImportStatus>("status");
        QTest::addColumn<Listing>("files");
        QTest::addColumn<QString>("message"); // the closing message, or the failure

        const MissingPolicy out = MissingPolicy::leave_out_rows;
        const MissingPolicy inter = MissingPolicy::interpolate;
        const ImportStatus ok = ImportStatus::imported;
        const ImportStatus failed = ImportStatus::failed;
        const ImportStatus ask = ImportStatus::decimal_ambiguous;

        // The accent of the UTF-8 header is dropped and the letters are made capitals for the file
        // name: Quantità gives QUANTITA.DAT.
        QTest::newRow("comma and point, header")
            << QByteArray("Anno,Prezzo,Quantità\n2020,1.5,3\n2021,2.25,-4\n") << '\0' << out << ok
            << Listing("ANNO.DAT=2020.000000 2021.000000;PREZZO.DAT=1.500000 2.250000;"
                       "QUANTITA.DAT=3.000000 -4.000000")
            << "Da dati.csv: ANNO.DAT, PREZZO.DAT, QUANTITA.DAT (2 valori ciascuno).";
        // The byte E0 alone is à in Windows-1252 and is not valid UTF-8, yet the name comes out
        // the same as from the UTF-8 header above.
        QTest::newRow("semicolon and decimal comma, CR LF")
            << QByteArray("Prezzo;Quantit\xE0\r\n1,5;3\r\n2,25;4\r\n-0,125;5\r\n") << '\0' << out
            << ok
            << Listing("PREZZO.DAT=1.500000 2.250000 -0.125000;"
                       "QUANTITA.DAT=3.000000 4.000000 5.000000")
            << "Da dati.csv: PREZZO.DAT, QUANTITA.DAT (3 valori ciascuno).";
        // A leading '+', a bare point before the decimals and an exponent are all accepted: +3
        // gives 3, .5 gives 0.5 and -2e3 gives -2000.
        QTest::newRow("tab, exponents and signs")
            << QByteArray("x\ty\n1.5\t-2e3\n+3\t.5\n") << '\0' << out << ok
            << Listing("X.DAT=1.500000 3.000000;Y.DAT=-2000.000000 0.500000")
            << "Da dati.csv: X.DAT, Y.DAT (2 valori ciascuno).";
        // When the first row is data, the columns are named by their position, counted from 1.
        QTest::newRow("no header")
            << QByteArray("1;2\n3;4\n5;6\n") << '\0' << out << ok
            << Listing("COL1.DAT=1.000000 3.000000 5.000000;COL2.DAT=2.000000 4.000000 6.000000")
            << "Da dati.csv: COL1.DAT, COL2.DAT (3 valori ciascuno).";
        QTest::newRow("one column, no header, one value")
            << QByteArray("42\n") << '\0' << out << ok << Listing("COL1.DAT=42.000000")
            << "Da dati.csv: COL1.DAT (1 valore).";
        // A run of blanks or tabs counts as one separator, and blanks at either end of a line make
        // no empty field: both lines have two fields.
        QTest::newRow("blanks as separator")
            << QByteArray("  1.5   2\n 3\t4 \n") << '\0' << out << ok
            << Listing("COL1.DAT=1.500000 3.000000;COL2.DAT=2.000000 4.000000")
            << "Da dati.csv: COL1.DAT, COL2.DAT (2 valori ciascuno).";
        // Inside quotes the comma does not split and a doubled quote stands for one. The cell
        // "1,5" is therefore one field, read as 1.5 although the comma separates the columns.
        QTest::newRow("quoted fields with separators and quotes inside")
            << QByteArray("\"Nome, cognome\",\"Valore \"\"netto\"\"\"\n"
                          "\"Rossi, Mario\",\"1,5\"\n\"Bianchi\",2\n")
            << '\0' << out << ok << Listing("VALORE_NETTO.DAT=1.500000 2.000000")
            << "Da dati.csv: VALORE_NETTO.DAT (2 valori).\n"
               "Colonna non numerica tralasciata: Nome, cognome.";
        QTest::newRow("quoted line end counts as a line")
            << QByteArray("\"a\nb\",c\n1,2\n3,4,5\n") << '\0' << out << failed << Listing()
            << "Il file dati.csv, riga 4: 3 campi invece di 2";
        // The three bytes of the mark must not become part of the first header or of the file name
        // made from it.
        QTest::newRow("byte order mark")
            << QByteArray("\xEF\xBB\xBFValore\n1\n2\n") << '\0' << out << ok
            << Listing("VALORE.DAT=1.000000 2.000000") << "Da dati.csv: VALORE.DAT (2 valori).";
        QTest::newRow("CR alone ends lines")
            << QByteArray("a;b\r1;2\r3;4\r") << '\0' << out << ok
            << Listing("A.DAT=1.000000 3.000000;B.DAT=2.000000 4.000000")
            << "Da dati.csv: A.DAT, B.DAT (2 valori ciascuno).";
        // NA, an empty cell and nan count as missing, one in each of three rows. Those rows go
        // from both columns, so that A and B stay the same length and in step.
        QTest::newRow("missing values, rows left out")
            << QByteArray("a;b\n1;NA\n2;3\n;4\n5;6\n7;nan\n") << '\0' << out << ok
            << Listing("A.DAT=2.000000 5.000000;B.DAT=3.000000 6.000000")
            << "Da dati.csv: A.DAT, B.DAT (2 valori ciascuno).\n"
               "Valori mancanti: 3; righe tralasciate in ogni colonna: 3.";
        // In a the gap lies between 2 and 5 and becomes 3.5. In b the gap is on the first row,
        // with no value before it to start from, so that row is dropped from both columns. Hence 2
        // missing and 1 interpolated.
        QTest::newRow("missing values, interpolated, ends left out")
            << QByteArray("a;b\n1;#N/D\n2;3\n;4\n5;6\n") << '\0' << inter << ok
            << Listing("A.DAT=2.000000 3.500000 5.000000;B.DAT=3.000000 4.000000 6.000000")
            << "Da dati.csv: A.DAT, B.DAT (3 valori ciascuno).\n"
               "Valori mancanti: 2, di cui 1 interpolato; righe tralasciate all'inizio o alla "
               "fine: 1.";
        // Three gaps between 0 and 6 are filled in steps of 6 / 4 = 1.5. The quoted empty cell is
        // a missing value, while the blank line is no row at all: counted as one, it would make
        // four gaps.
        QTest::newRow("missing values, interpolated over a long gap")
            << QByteArray("v\n0\nNA\n\"\"\n\nN/A\n6\n") << '\0' << inter << ok
            << Listing("V.DAT=0.000000 1.500000 3.000000 4.500000 6.000000")
            << "Da dati.csv: V.DAT (5 valori).\nValori mancanti: 3, di cui 3 interpolati.";
        // Both columns are numeric, but each row lacks a value in one of them, so leaving out rows
        // leaves nothing to write.
        QTest::newRow("missing in every row")
            << QByteArray("a;b\n1;\n;2\n") << '\0' << out << failed << Listing()
            << "Il file dati.csv non ha righe con un valore in ogni colonna numerica";
        QTest::newRow("date and label columns skipped")
            << QByteArray("Data,Valore,Note\n2024-01-31,10,alto\n2024-02-29,11,\n") << '\0' << out
            << ok << Listing("VALORE.DAT=10.000000 11.000000")
            << "Da dati.csv: VALORE.DAT (2 valori).\n"
               "Colonne non numeriche tralasciate: Data, Note.";
        QTest::newRow("a word among numbers named with its line")
            << QByteArray("v;w\n1;1\n2;2\nx;3\n4;4\n") << '\0' << out << ok
            << Listing("W.DAT=1.000000 2.000000 3.000000 4.000000")
            << "Da dati.csv: W.DAT (4 valori).\n"
               "Colonna non numerica tralasciata: v (riga 4).";
        // The same stray word is now in the sole column, so the import fails, and the failure says
        // which column and line are to blame.
        QTest::newRow("no numeric column")
            << QByteArray("v\n1\n2\nx\n4\n") << '\0' << out << failed << Listing()
            << "Il file dati.csv non ha colonne numeriche: nella colonna v, riga 4, un valore non "
               "è un numero";
        // The byte 80 is the euro sign in Windows-1252. It is dropped from the file name, while
        // the name of the skipped column is shown as text, with its accent.
        QTest::newRow("a Windows-1252 header shown in UTF-8")
            << QByteArray("Citt\xE0;Valore \x80\n\"Forl\xEC\";1\n") << '\0' << out << ok
            << Listing("VALORE.DAT=1.000000")
            << "Da dati.csv: VALORE.DAT (1 valore).\nColonna non numerica tralasciata: Città.";
        QTest::newRow("labels only")
            << QByteArray("nome;città\nRossi;Roma\n") << '\0' << out << failed << Listing()
            << "Il file dati.csv non ha colonne numeriche";
        QTest::newRow("ragged rows")
            << QByteArray("a,b,c\n1,2,3\n4,5\n6,7,8\n") << '\0' << out << failed << Listing()
            << "Il file dati.csv, riga 3: 2 campi invece di 3";
        // The number of fields expected comes from the table below, not from the first line, so it
        // is the title that is named as out of place.
        QTest::newRow("a title line over the table")
            << QByteArray("Dati mensili\na;b\n1;2\n3;4\n5;6\n") << '\0' << out << failed
            << Listing() << "Il file dati.csv, riga 1: 1 campo invece di 2";
        QTest::newRow("empty file")
            << QByteArray() << '\0' << out << failed << Listing() << "Il file dati.csv è vuoto";
        QTest::newRow("blank lines only") << QByteArray("\r\n  \n \n") << '\0' << out << failed
                                          << Listing() << "Il file dati.csv è vuoto";
        QTest::newRow("quote left open")
            << QByteArray("a,b\n1,2\n\"3,4\n5,6\n") << '\0' << out << failed << Listing()
            << "Il file dati.csv, riga 3: virgolette aperte e mai chiuse";
        QTest::newRow("not text") << QByteArray("a\n1\n2\0\n", 8) << '\0' << out << failed
                                  << Listing()
                                  << "Il file dati.csv non è un file di testo (riga 3)";
        // Neither mark reads both 1.5 and 2,5 as numbers, so the import stops with a question
        // instead of dropping a column by its own choice.
        QTest::newRow("both decimal marks: asked")
            << QByteArray("a;b\n1.5;2,5\n") << '\0' << out << ask << Listing() << QString();
        // With the comma as the answer, 1.5 and 3.5 are no numbers and column a is skipped. The 4
        // in b has no mark and reads the same either way.
        QTest::newRow("both decimal marks: comma answered")
            << QByteArray("a;b\n1.5;2,5\n3.5;4\n") << ',' << out << ok
            << Listing("B.DAT=2.500000 4.000000")
            << "Da dati.csv: B.DAT (2 valori).\nColonna non numerica tralasciata: a.";
        // The header x,y can be split by nothing but the comma, which settles that the comma
        // separates columns in the rows below as well.
        QTest::newRow("a header row splits by the comma")
            << QByteArray("x,y\n1,2\n3,4\n") << '\0' << out << ok
            << Listing("X.DAT=1.000000 3.000000;Y.DAT=2.000000 4.000000")
            << "Da dati.csv: X.DAT, Y.DAT (2 valori ciascuno).";
        QTest::newRow("a header row splits by the comma, rows ragged")
            << QByteArray("a,b\n1,2\n3\n4,5\n") << '\0' << out << failed << Listing()
            << "Il file dati.csv, riga 3: 1 campo invece di 2";
        // With no header to decide, 1,5 may be the number 1.5 or the two columns 1 and 5. The next
        // two cases take the same bytes through both answers.
        QTest::newRow("comma for decimals or columns: asked")
            << QByteArray("1,5\n2,5\n") << '\0' << out << ask << Listing() << QString();
        QTest::newRow("comma for decimals or columns: comma answered")
            << QByteArray("1,5\n2,5\n") << ',' << out << ok << Listing("COL1.DAT=1.500000 2.500000")
            << "Da dati.csv: COL1.DAT (2 valori).";
        QTest::newRow("comma for decimals or columns: point answered")
            << QByteArray("1,5\n2,5\n") << '.' << out << ok
            << Listing("COL1.DAT=1.000000 2.000000;COL2.DAT=5.000000 5.000000")
            << "Da dati.csv: COL1.DAT, COL2.DAT (2 valori ciascuno).";
        // The header has no comma, so the file has one column and the comma in 1,5 marks decimals.
        // Nothing needs to be asked.
        QTest::newRow("one column with a decimal comma and a header")
            << QByteArray("Prezzo\n1,5\n2\n") << '\0' << out << ok
            << Listing("PREZZO.DAT=1.500000 2.000000") << "Da dati.csv: PREZZO.DAT (2 valori).";
        // Grouped digits are accepted when the thousands option is on. It is off here, so 1.234,5
        // is not a number and its column is skipped.
        QTest::newRow("digit grouping is not a number")
            << QByteArray("a;b\n1.234,5;1\n2;2\n") << '\0' << out << ok
            << Listing("B.DAT=1.000000 2.000000")
            << "Da dati.csv: B.DAT (2 valori).\nColonna non numerica tralasciata: a.";
        // Signs and blanks are reduced to single underscores or dropped, and the path part of
        // ../../etc goes, so a header cannot lead out of the folder. The fourth header gives
        // PREZZO_KG again and takes _2, and the fifth is empty and takes its position. The sixth
        // column is empty throughout and leaves no trace.
        QTest::newRow("names made safe, taken twice, missing")
            << QByteArray("  Prezzo (\xE2\x82\xAC/kg) ;../../etc;\xC3\x9cn\xC3\xAF;prezzo €/kg;;\n"
                          "1;2;3;4;5;\n")
            << '\0' << out << ok
            << Listing("PREZZO_KG.DAT=1.000000;ETC.DAT=2.000000;UNI.DAT=3.000000;"
                       "PREZZO_KG_2.DAT=4.000000;COL5.DAT=5.000000")
            << "Da dati.csv: PREZZO_KG.DAT, ETC.DAT, UNI.DAT, PREZZO_KG_2.DAT, COL5.DAT (1 "
               "valore ciascuno).";
        // 1e999 has the form of a number but no finite double holds it. Its column is skipped with
        // a message of its own, apart from the columns that are not numeric.
        QTest::newRow("a number beyond the range of a double")
            << QByteArray("a;b\n1e999;1\n2;2\n") << '\0' << out << ok
            << Listing("B.DAT=1.000000 2.000000")
            << "Da dati.csv: B.DAT (2 valori).\nColonna tralasciata per un valore fuori "
               "dall'intervallo dei numeri: a (riga 2).";
    }

    void imports_the_table()
    {
        QFETCH(QByteArray, text);
        QFETCH(char, decimal);
        QFETCH(MissingPolicy, policy);
        QFETCH(ImportStatus, status);
        QFETCH(Listing, files);
        QFETCH(QString, message);

        ImportOptions options;
        options.decimal_mark = decimal;
        options.missing = policy;
        // The view carries the length of the text, so zero bytes reach the import. It points into
        // text, which lives until the test ends.
        const CsvImport import = import_delimited_text(
            std::string_view(text.constData(), static_cast<std::size_t>(text.size())), "dati.csv",
            options);
        QCOMPARE(import.status, status);
        QTemporaryDir dir;
        // The listing is compared for every status: a failed or asked import must give no files,
        // and its expected listing is empty.
        QCOMPARE(listing_of(import, dir.path()), files);
        if (status == ImportStatus::failed) {
            QCOMPARE(QString::fromStdString(import.problem), message);
            QVERIFY(import.columns.empty());
        } else if (status == ImportStatus::imported) {
            // For a question the table holds no message, so there only the status and the empty
            // listing are checked.
            QCOMPARE(QString::fromStdString(import_summary(import, "dati.csv", file_names(import))),
                     message);
        }
    }

    // Numbers whose digits may be grouped: asked when every comma may group thousands, read once
    // the grouping is answered, whatever the separator (the other mark, blanks, no-break spaces,
    // apostrophes). Each expected value is the decimal text's nearest double.
    void reads_grouped_numbers_data()
    {
        // These options differ from those of the first table in the thousands answer. The values
        // are written with a point and without grouping, whatever the form of the cells.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<char>("decimal");
        QTest::addColumn<bool>("thousands");
        QTest::addColumn<ImportStatus>("status");
        QTest::addColumn<QString>("values"); // "X=1234.5 2;Y=..." or, when asked, the cell named
        const auto asked = ImportStatus::decimal_ambiguous;
        const auto ok = ImportStatus::imported;
        const QByteArray thousands_or_decimals("x\n1,234\n5,678\n");
        // Every comma here is followed by exactly three digits, so 1,234 may be 1.234 or 1234. The
        // three cases after this one give the possible answers for the same text.
        QTest::newRow("1,234 alone: asked")
            << thousands_or_decimals << '\0' << false << asked << "grouping 1,234";
        QTest::newRow("1,234, comma answered")
            << thousands_or_decimals << ',' << false << ok << "X=1.234 5.678";
        QTest::newRow("1,234, point and thousands answered")
            << thousands_or_decimals << '.' << true << ok << "X=1234 5678";
        // The thousands answer alone is enough: if the commas group digits, they cannot mark
        // decimals.
        QTest::newRow("1,234, thousands answered")
            << thousands_or_decimals << '\0' << true << ok << "X=1234 5678";
        // The 2,5 in the other column can be nothing but a decimal comma, and that settles 1,234
        // as 1.234 without a question.
        QTest::newRow("1,234 with decimal commas elsewhere")
            << QByteArray("x;y\n1,234;2,5\n") << '\0' << false << ok << "X=1.234;Y=2.5";
        // Once the comma is known as the decimal mark, the points can be nothing but grouping:
        // 2.000 gives 2000, and -12.345.678,25 has two groups and a sign.
        QTest::newRow("Italian grouping")
            << QByteArray("x;y\n1.234,5;1,5\n2.000;3\n-12.345.678,25;0\n") << '\0' << true << ok
            << "X=1234.5 2000 -12345678.25;Y=1.5 3 0";
        // The quotes are needed because the comma also separates the columns here: without them
        // 12,000 would be two fields.
        QTest::newRow("English grouping, quoted")
            << QByteArray("x,y\n\"1,234.5\",2\n\"12,000\",3\n") << '\0' << true << ok
            << "X=1234.5 12000;Y=2 3";
        QTest::newRow("blanks") << QByteArray("x;y\n1 234,5;1\n12 345;2\n") << '\0' << true << ok
                                << "X=1234.5 12345;Y=1 2";
        QTest::newRow("apostrophes") << QByteArray("x;y\n1'234.5;1\n2'000;2\n") << '\0' << true
                                     << ok << "X=1234.5 2000;Y=1 2";
        // The two blanks are U+00A0 and U+202F in UTF-8. The literals are broken after them
        // because a hexadecimal escape goes on as long as digits follow, and it would swallow the
        // 234 and the 000.
        QTest::newRow("no-break spaces") << QByteArray("x;y\n1\xC2\xA0"
                                                       "234,5;1\n7\xE2\x80\xAF"
                                                       "000;2\n")
                                         << '\0' << true << ok << "X=1234.5 7000;Y=1 2";
        // 2,5 needs a decimal comma, and 1.234 then makes sense only with grouping, which was not
        // allowed. The question is about the mark, not the grouping.
        QTest::newRow("1.234 and 2,5: asked for the mark")
            << QByteArray("x\n1.234\n2,5\n") << '\0' << false << asked << "decimal";
        QTest::newRow("1.234 and 2,5: comma and thousands")
            << QByteArray("x\n1.234\n2,5\n") << ',' << true << ok << "X=1234 2.5";
        // With the decimal comma and no grouping, 1.234 is not a number. The x column is skipped,
        // and y alone is left.
        QTest::newRow("1.234 and 2,5: comma alone")
            << QByteArray("x;y\n1.234;1\n2,5;2\n") << ',' << false << ok << "Y=1 2";
        // A number has at most one decimal mark, so the two commas of 1,234,567 must be grouping.
        QTest::newRow("1,234,567 tells its mark")
            << QByteArray("x\n1,234,567\n2\n") << '\0' << true << ok << "X=1234567 2";
        // Points alone raise no question, even with three digits after them: 1.234 stays a decimal
        // number.
        QTest::newRow("points alone stay decimals")
            << QByteArray("x\n1.234\n5.5\n") << '\0' << false << ok << "X=1.234 5.5";
        // Grouping asks for exactly three digits in each group after the first. None of the three
        // cells of x meets this, though the thousands are allowed, so only y comes out.
        QTest::newRow("groups not of three are no number")
            << QByteArray("x;y\n1.23.4;1\n12,34.5;2\n1.2345,6;3\n") << '\0' << true << ok
            << "Y=1 2 3";
    }

    void reads_grouped_numbers()
    {
        QFETCH(QByteArray, text);
        QFETCH(char, decimal);
        QFETCH(bool, thousands);
        QFETCH(ImportStatus, status);
        QFETCH(QString, values);
        ImportOptions options;
        options.decimal_mark = decimal;
        options.thousands = thousands;
        const CsvImport import = import_delimited_text(text.toStdString(), "dati.csv", options);
        QCOMPARE(import.status, status);
        if (status == ImportStatus::decimal_ambiguous) {
            // The first word of the expected text tells which question must be put: "grouping" for
            // the thousands, "decimal" for the mark.
            QCOMPARE(import.grouping_ambiguous, values.startsWith("grouping"));
            // The nine characters of "grouping " are skipped to leave the cell that the question
            // must quote, such as 1,234.
            if (import.grouping_ambiguous)
                QCOMPARE(QString::fromStdString(import.ambiguous_cell), values.mid(9));
            QVERIFY(!import.problem.empty());
            return;
        }
        QStringList got;
        for (const QString& column : values.split(';')) {
            const QString name = column.section('=', 0, 0);
            const QStringList expected = column.section('=', 1).split(' ');
            // The columns are looked up by file name, so a wrong name fails here, before the
            // iterator is used to read the values.
            const auto found = std::find_if(import.columns.begin(), import.columns.end(),
                                            [&](const ImportedColumn& c) {
                                                return c.file_name == name.toStdString() + ".DAT";
                                            });
            QVERIFY2(found != import.columns.end(), qPrintable(name));
            QCOMPARE(found->values.size(), std::size_t(expected.size()));
            for (qsizetype i = 0; i < expected.size(); ++i) {
                const std::string decimal_text = expected[i].toStdString();
                double want = 0;
                // std::from_chars gives the nearest double and pays no heed to the locale, so the
                // expected value does not depend on where the test runs.
                std::from_chars(decimal_text.data(), decimal_text.data() + decimal_text.size(),
                                want);
                QCOMPARE(found->values[std::size_t(i)], want);
            }
        }
        // A column imported beyond those listed must fail too: "Y=1 2" has no semicolon and allows
        // one column, which proves that x was skipped.
        QCOMPARE(import.columns.size(), std::size_t(values.count(';') + 1));
    }

    // A first row of numbers that differs in kind from the rows below may name the columns: it is
    // asked, and read as the answer says.
    void asks_a_header_it_cannot_tell_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<HeaderRow>("header");
        QTest::addColumn<ImportStatus>("status");
        QTest::addColumn<QString>("files"); // the series files and their lengths, "A.DAT:2 ..."
        const auto asked = ImportStatus::header_ambiguous;
        const auto ok = ImportStatus::imported;
        const auto find = HeaderRow::find, names = HeaderRow::names, data = HeaderRow::data;
        // The first row counts up by one from 1960 and stands over values with decimals, so it may
        // be three years used as headings or a row of data.
        const QByteArray years("1960;1961;1962\n1.5;2;3\n4;5;6\n");
        QTest::newRow("a run of years: asked") << years << find << asked << "";
        QTest::newRow("a run of years: names")
            << years << names << ok << "1960.DAT:2 1961.DAT:2 1962.DAT:2";
        // Taken as data, the first row adds one value to each column, 3 instead of 2, and the
        // names come from the positions.
        QTest::newRow("a run of years: data")
            << years << data << ok << "COL1.DAT:3 COL2.DAT:3 COL3.DAT:3";
        // Two columns of texts do not keep the years from being noticed. They give no series, so
        // as names the answer makes two files, not four.
        const QByteArray world("Country;Code;1960;1961\nItalia;ITA;21.5;22\nFrancia;FRA;30.1;31\n");
        QTest::newRow("years over country rows: asked") << world << find << asked << "";
        QTest::newRow("years over country rows: names")
            << world << names << ok << "1960.DAT:2 1961.DAT:2";
        const QByteArray fractions("1;2\n0.5;0.25\n1.5;2.5\n");
        QTest::newRow("integers over fractions: asked") << fractions << find << asked << "";
        QTest::newRow("integers over fractions: data")
            << fractions << data << ok << "COL1.DAT:3 COL2.DAT:3";
        // Integers over integers show no difference in kind, so the row is data without a
        // question. Asking here would trouble the user for every plain table of integers.
        QTest::newRow("integers over integers are data")
            << QByteArray("1;2\n3;4\n5;6\n") << find << ok << "COL1.DAT:3 COL2.DAT:3";
        // The first row looks like years, but 1960, 1975, 1962 is no run, and the row below holds
        // integers as well.
        QTest::newRow("years out of step are data") << QByteArray("1960;1975;1962\n1;2;3\n") << find
                                                    << ok << "COL1.DAT:2 COL2.DAT:2 COL3.DAT:2";
        QTest::newRow("fractions over integers are data")
            << QByteArray("1.5;2\n3;4\n") << find << ok << "COL1.DAT:2 COL2.DAT:2";
        QTest::newRow("a text header is found, not asked")
            << QByteArray("a;b\n1.5;2.5\n") << find << ok << "A.DAT:1 B.DAT:1";
        // Forced to be data, the letters a and b become cells of their columns. No numeric column
        // is left, and the import fails.
        QTest::newRow("a text header taken for data")
            << QByteArray("a;b\n1.5;2.5\n") << data << ImportStatus::failed << "";
    }

    void asks_a_header_it_cannot_tell()
    {
        QFETCH(QByteArray, text);
        QFETCH(HeaderRow, header);
        QFETCH(ImportStatus, status);
        QFETCH(QString, files);
        ImportOptions options;
        options.header = header;
        const CsvImport import = import_delimited_text(text.toStdString(), "dati.csv", options);
        QCOMPARE(import.status, status);
        // In this table the flag and the status go together. They part when the decimal mark is
        // asked as well, as the next test shows.
        QCOMPARE(import.header_ambiguous, status == ImportStatus::header_ambiguous);
        QStringList got;
        for (const ImportedColumn& column : import.columns)
            got << QString::fromStdString(column.file_name) + ':' +
                       QString::number(column.values.size());
        // An asked or failed import has no columns, so the joined text is empty, like the expected
        // one.
        QCOMPARE(got.join(' '), files);
    }

    // With the decimal mark in question the header is asked at the same time.
    void asks_the_header_with_the_decimal_mark()
    {
        // The status can name one question and gives the decimal mark, while the flag carries the
        // second. The dialog can so ask both at once instead of running the import twice for them.
        const CsvImport import = import_delimited_text("2000;2001\n1.5;2,5\n3;4\n", "x.csv", {});
        QCOMPARE(import.status, ImportStatus::decimal_ambiguous);
        QVERIFY(import.header_ambiguous);
        ImportOptions answered;
        answered.decimal_mark = ',';
        answered.header = HeaderRow::names;
        const CsvImport read =
            import_delimited_text("2000;2001\n1.5;2,5\n3;4\n", "x.csv", answered);
        QCOMPARE(read.status, ImportStatus::imported);
        // With a decimal comma 1.5 is not a number, so the column headed 2000 is skipped and the
        // one headed 2001 remains with 2.5 and 4.
        QCOMPARE(file_names(read), (std::vector<std::string>{"2001.DAT"}));
        QCOMPARE(read.columns[0].values, (std::vector<double>{2.5, 4}));
    }

    // The first rows as the dialog shows them: the kept columns' values as their files will
    // hold them, the others' cells as they stand.
    void previews_the_first_rows()
    {
        const CsvImport import = import_delimited_text(
            "Mese;Pioggia;Nota\ngen;1,5;x\nfeb;;y\nmar;2,25e-7;z\n", "x.csv", {});
        QCOMPARE(import.status, ImportStatus::imported);
        // The preview keeps all columns of the file, in their order, and the flags tell which of
        // them become series. Headings follow suit: a file name for a kept column, the original
        // header for the others.
        QCOMPARE(import.preview.kept, (std::vector<bool>{false, true, false}));
        QCOMPARE(import.preview.headings,
                 (std::vector<std::string>{"Mese", "PIOGGIA.DAT", "Nota"}));
        // The February row has no value, yet it is shown, with an empty cell, so the user sees the
        // file as it is and not only the rows with values.
        QCOMPARE(import.preview.rows.size(), std::size_t(3));
        QCOMPARE(import.preview.rows[0], (std::vector<std::string>{"gen", "1.5", "x"}));
        QCOMPARE(import.preview.rows[1], (std::vector<std::string>{"feb", "", "y"}));
        // The value is shown as the number read, not as the cell was typed: 2,25e-7 becomes
        // 2.25e-07, with a point and two digits of exponent.
        QCOMPARE(import.preview.rows[2], (std::vector<std::string>{"mar", "2.25e-07", "z"}));
    }

    // What the program is told besides the series: the separator, the mark, the header.
    void reports_what_it_found_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<char>("separator");
        QTest::addColumn<char>("mark");
        QTest::addColumn<bool>("header");
        QTest::newRow("comma") << QByteArray("a,b\n1.5,2\n") << ',' << '.' << true;
        QTest::newRow("semicolon") << QByteArray("1,5;2\n") << ';' << ',' << false;
        QTest::newRow("tab") << QByteArray("1,5\t2,5\n3\t4\n") << '\t' << ',' << false;
        QTest::newRow("blanks with decimal commas")
            << QByteArray("1,5 2,5\n3 4\n") << ' ' << ',' << false;
        // A file of one column has no separator, which is reported as '\0'.
        QTest::newRow("one column") << QByteArray("x\n1.5\n") << '\0' << '.' << true;
        // Without any mark in the text the point is reported, so the caller gets a usable mark in
        // every case here.
        QTest::newRow("integers only") << QByteArray("1;2\n") << ';' << '.' << false;
    }

    void reports_what_it_found()
    {
        QFETCH(QByteArray, text);
        QFETCH(char, separator);
        QFETCH(char, mark);
        QFETCH(bool, header);
        const CsvImport import = import_delimited_text(text.toStdString(), "dati.csv", {});
        QCOMPARE(import.status, ImportStatus::imported);
        QCOMPARE(import.separator, separator);
        QCOMPARE(import.decimal_mark, mark);
        QCOMPARE(import.header, header);
    }

    void reads_files_and_refuses_what_is_not_one()
    {
        QTemporaryDir dir;
        const std::string path = dir.filePath("dati.csv").toStdString();
        write_bytes(path, "a;b\r\n1,5;2\r\n");
        const CsvImport import = import_delimited_file(path, {});
        QCOMPARE(import.status, ImportStatus::imported);
        QCOMPARE(import.columns.size(), std::size_t(2));
        QCOMPARE(import.columns[0].values, std::vector<double>{1.5});

        // A missing file and a folder are tried apart: on Linux a folder can be opened for
        // reading, and the failure shows only when it is read.
        const std::string missing = dir.filePath("nessuno.csv").toStdString();
        QCOMPARE(import_delimited_file(missing, {}).problem,
                 "Impossibile aprire il file " + missing);
        const std::string folder = dir.path().toStdString();
        QCOMPARE(import_delimited_file(folder, {}).problem, "Impossibile aprire il file " + folder);
    }

    // Numbers are read the same whatever the process locale.
    void reads_alike_under_an_italian_locale()
    {
        // A null locale asks for the present one without changing it. The text is copied at once
        // because a later setlocale may overwrite it.
        const std::string old = std::setlocale(LC_ALL, nullptr);
        if (!std::setlocale(LC_ALL, "it_IT.UTF-8"))
            QSKIP("the it_IT.UTF-8 locale is not installed (scripts/setup.sh makes it)");
        // Italian uses a decimal comma, so a conversion that follows the locale, such as strtod,
        // would stop at the point of 1.5. Both marks are therefore read while it is in force, and
        // the summary is made under it too.
        const CsvImport comma = import_delimited_text("a;b\n1,5;2,25\n", "x.csv", {});
        const CsvImport point = import_delimited_text("a,b\n1.5,2.25\n", "x.csv", {});
        const std::string summary = import_summary(comma, "x.csv", file_names(comma));
        // The old locale is put back before the comparisons, since a QCOMPARE that fails returns
        // from the function and would leave the Italian locale to the tests that follow.
        std::setlocale(LC_ALL, old.c_str());
        QCOMPARE(comma.columns.at(1).values, std::vector<double>{2.25});
        QCOMPARE(point.columns.at(1).values, std::vector<double>{2.25});
        QCOMPARE(summary, std::string("Da x.csv: A.DAT, B.DAT (1 valore ciascuno)."));
    }

    // A number cell's value is, to the bit, the nearest double std::from_chars gives for it
    // (a comma read as a point, a '+' dropped): signs, zeros, both marks, 2^53 and the 22nd
    // decimal at the edge of exactness, long cells and exponents, and many random ones.
    void cells_read_to_the_bit()
    {
        const auto reference = [](std::string text) {
            std::replace(text.begin(), text.end(), ',', '.');
            // The sign is taken off by hand because std::from_chars refuses a '+'. Negating the
            // result at the end also turns "-0" into the negative zero, whose bits differ from
            // those of 0.
            const bool negative = text[0] == '-';
            const std::size_t start = text[0] == '-' || text[0] == '+' ? 1 : 0;
            double value = 0;
            std::from_chars(text.data() + start, text.data() + text.size(), value);
            return negative ? -value : value;
        };
        // 9007199254740992 is 2^53, above which not every integer is a double: the next one in the
        // list has to be rounded. 12345678901234567890 is too large for a signed 64-bit integer
        // but fits an unsigned one. 10^22 is the largest power of ten that a double holds exactly,
        // so the cells with 22 and 23 decimals lie on either side of that limit.
        std::vector<std::string> cells = {"0",
                                          "-0",
                                          "+0,000",
                                          "-0.000000",
                                          "9007199254740992",
                                          "9007199254740993",
                                          "-9007199254740995,0",
                                          "900719925474099.3",
                                          "0.0000000000000000000001",
                                          "0,00000000000000000000001",
                                          "1234567890123456789",
                                          "12345678901234567890",
                                          "2.675",
                                          "1e5",
                                          "-1.5E-7",
                                          "1,25e+300"};
        // The fixed seed makes the same cells at every run, so a cell that fails can be found
        // again.
        std::mt19937_64 random(27);
        for (int i = 0; i < 200000; ++i) {
            std::string cell = random() % 3 == 0 ? "-" : random() % 5 == 0 ? "+" : "";
            // 1 to 12 digits before the mark and 0 to 24 after it give up to 36 digits, more than
            // a 64-bit integer can gather, and decimals on both sides of the 22nd.
            const int whole = 1 + static_cast<int>(random() % 12);
            const int decimals = static_cast<int>(random() % 25);
            for (int k = 0; k < whole; ++k)
                cell += static_cast<char>('0' + random() % 10);
            // The mark is added when decimals follow, so that no cell ends in a bare point or
            // comma.
            if (decimals > 0)
                cell += random() % 2 ? '.' : ',';
            for (int k = 0; k < decimals; ++k)
                cell += static_cast<char>('0' + random() % 10);
            cells.push_back(cell);
        }
        for (const std::string& cell : cells) {
            const double got = delimited::value_of(cell);
            const double want = reference(cell);
            // The bytes are compared because == holds 0 and -0 equal, and a lost sign would pass
            // unseen.
            if (std::memcmp(&got, &want, sizeof got) != 0)
                QFAIL(qPrintable(QString::fromStdString(cell)));
        }
    }

    // A large text without quotes is split in stretches on several threads; one with a quote is
    // read in one go. Both must give the same series and name the same line.
    void large_files_read_alike_in_stretches()
    {
        // Row i holds i, then i % 7 with decimals 25, then 3 i, or NA in the last row of each
        // thousand. The position of every value and of every missing cell can so be told from its
        // row.
        std::string body;
        for (int i = 0; i < 200'000; ++i) {
            body += std::to_string(i) + ';' + std::to_string(i % 7) + ",25;";
            body += (i % 1000 == 999 ? std::string("NA") : std::to_string(i * 3)) + "\r\n";
            // This happens at rows 0, 50000, 100000 and 150000, so the body has four blank lines.
            // The line numbers expected below depend on them.
            if (i % 50'000 == 0)
                body += "\r\n"; // blank lines, which count as lines
        }
        // The two texts differ in the quotes around the first header alone, which send them down
        // the two ways of reading without changing any value.
        const std::string plain = "a;b;c\r\n" + body;
        const std::string quoted = "\"a\";b;c\r\n" + body;
        QVERIFY(plain.size() > (std::size_t(2) << 20)); // enough for two stretches
        const CsvImport split = import_delimited_text(plain, "x.csv", {});
        const CsvImport whole = import_delimited_text(quoted, "x.csv", {});
        QCOMPARE(split.status, ImportStatus::imported);
        QCOMPARE(whole.status, ImportStatus::imported);
        QCOMPARE(split.decimal_mark, ',');
        // One NA in each thousand of the 200,000 rows makes 200, and leaving out their rows leaves
        // 199,800 values in each column, as checked below.
        QCOMPARE(split.missing, 200L);
        QCOMPARE(split.columns.size(), std::size_t(3));
        for (std::size_t c = 0; c < 3; ++c)
            QVERIFY(split.columns[c].values == whole.columns[c].values);
        QCOMPARE(split.columns[0].values.size(), std::size_t(199'800));
        // Row 1 holds 1 % 7 = 1 followed by ",25", that is 1.25.
        QCOMPARE(split.columns[1].values[1], 1.25);

        // A stray word in the third of four stretches names its line, which counts the header,
        // the rows and the blank lines of the stretches before it.
        std::string stray = plain;
        // The search starts with the line end so that 150000 is matched as the first cell of its
        // row and not inside another number.
        const std::string row = "\r\n150000;" + std::to_string(150000 % 7) + ",25;";
        const std::size_t at = stray.find(row);
        QVERIFY(at != std::string::npos);
        // The two bytes of the line end are kept, so no line moves. The word takes the place of
        // the 4,25 in column b, and the row still has three fields.
        stray.replace(at + 2, row.size() - 2, "150000;parola;");
        // The altered text gets the quoted header in place of its first line, so both ways of
        // reading meet the same word on the same line.
        const std::string stray_quoted = "\"a\";b;c\r\n" + stray.substr(stray.find('\n') + 1);
        for (const std::string& text : {stray, stray_quoted}) {
            const CsvImport found = import_delimited_text(text, "x.csv", {});
            QCOMPARE(found.status, ImportStatus::imported);
            QCOMPARE(found.skipped.size(), std::size_t(1));
            QCOMPARE(found.skipped[0].name, std::string("b"));
            // The header is 1 line, rows 0 to 149,999 are 150,000 and the blank lines before this
            // point are 3, since the fourth follows row 150000 itself. The word is on the next
            // line, 150,005.
            QCOMPARE(found.skipped[0].line, 150005L);
        }

        // A short row near the end: the line counts the header, the rows and the blank lines.
        const std::string ragged = plain + "1;2\r\n";
        const std::string ragged_quoted = quoted + "1;2\r\n";
        const std::string expected = "Il file x.csv, riga 200006: 2 campi invece di 3";
        QCOMPARE(import_delimited_text(ragged, "x.csv", {}).problem, expected);
        QCOMPARE(import_delimited_text(ragged_quoted, "x.csv", {}).problem, expected);
    }

    // A text without quotes is split, classified and converted in one pass; the same text with
    // its first cell quoted is read by the tokenizer alone and its numbers converted from the
    // cells split again. Both must make the same import, value for value to the bit, line for
    // line: with and without a header, a first row that holds a missing value or a number
    // beyond range, blank lines and lines of blanks, LF, CR LF and lone CR line ends, a column
    // that holds a word, a grouped number, and a row of another length.
    void large_texts_read_alike_in_one_pass_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("thousands");
        const auto body = [](const char* end, int rows, auto row) {
            QByteArray text;
            for (int i = 0; i < rows; ++i)
                text += QByteArray(row(i).c_str()) + end;
            return text;
        };
        // The columns hold a decimal number, an integer that is missing where i % 997 is 5, and a
        // number with an exponent. Row 5 is "5.5,,5e-3", so gaps fall all over the text, not just
        // at its start.
        const auto numbers = [](int i) {
            return std::to_string(i % 1000) + "." + std::to_string(i % 7) + "," +
                   (i % 997 == 5 ? std::string() : std::to_string(i * 13)) + "," +
                   std::to_string(i) + "e-3";
        };
        constexpr int rows = 120'000; // more than 2 MB: several stretches
        const QByteArray lf = body("\n", rows, numbers);
        QTest::newRow("header, LF") << ("a,b,c\n" + lf) << false;
        QTest::newRow("header, CR LF") << ("a,b,c\r\n" + body("\r\n", rows, numbers)) << false;
        QTest::newRow("lone CR") << ("a,b,c\r" + body("\r", rows, numbers)) << false;
        QTest::newRow("no header") << lf << false;
        // The first cell is empty, so quoting it gives "" in the second text. It has to count as
        // missing there as well, and the row as data.
        QTest::newRow("no header, missing first") << (",1,2\n" + lf) << false;
        QTest::newRow("no header, beyond range first") << ("1e999,1,2\n" + lf) << false;
        QTest::newRow("beyond range below") << ("a,b,c\n" + lf + "1,1e999,2\n" + lf) << false;
        // Blank lines and lines of blanks stand before the header, in the middle and at the end,
        // where a stretch might count them wrongly.
        QTest::newRow("blank lines") << ("\n \na,b,c\n" + lf + "\n\t \n" + lf + "\n") << false;
        QTest::newRow("a word in a column") << ("a,b,c\n" + lf + "1,due,3\n" + lf) << false;
        // The word comes right after the header, so column b is ruled out by its first row of
        // data, before any number has been seen in it.
        QTest::newRow("a word on the second row") << ("a,b,c\n1,due,3\n" + lf) << false;
        QTest::newRow("no line end at the end") << ("a,b,c\n" + lf + "1,2,3") << false;
        // The import fails here, and the comparison rests on the message, which must name the same
        // line in both ways of reading.
        QTest::newRow("a row of another length") << ("a,b,c\n" + lf + "1,2\n" + lf) << false;
        // The first cell has two digits, a point and three digits, such as 10.100 for row 0, so
        // each is a well-formed group. The rows are short, at most 16 bytes, and twice as many are
        // needed to pass 2 MB.
        QTest::newRow("grouped thousands")
            << ("a;b\n" + body("\n", 2 * rows,
                               [](int i) {
                                   return std::to_string(i % 90 + 10) + "." +
                                          std::to_string(i % 900 + 100) + ";" + std::to_string(i) +
                                          ",5";
                               }))
            << true;
    }

    void large_texts_read_alike_in_one_pass()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, thousands);
        const std::string plain = text.toStdString();
        // A smaller text might be read in one stretch, and the test would then pass without trying
        // what it is for.
        QVERIFY(plain.size() > (std::size_t(2) << 20));
        // The first cell quoted: from its first character that is not blank to the separator.
        const std::size_t begin = plain.find_first_not_of(" \t\r\n");
        // The search starts at the first cell, so the blank lines at the top stay outside the
        // quotes: "a,b,c" becomes "\"a\",b,c". When the text starts with a comma, begin and end
        // are equal and the quotes enclose nothing.
        const std::size_t end = plain.find_first_of(",;", begin);
        const std::string quoted = plain.substr(0, begin) + '"' + plain.substr(begin, end - begin) +
                                   '"' + plain.substr(end);
        ImportOptions options;
        options.thousands = thousands;
        // Interpolating uses the neighbours of a gap, which may lie in another stretch than the
        // gap itself.
        options.missing = MissingPolicy::interpolate;
        const CsvImport one = import_delimited_text(plain, "x.csv", options);
        const CsvImport two = import_delimited_text(quoted, "x.csv", options);
        QCOMPARE(one.status, two.status);
        QCOMPARE(one.problem, two.problem);
        QCOMPARE(one.header, two.header);
        QCOMPARE(one.decimal_mark, two.decimal_mark);
        QCOMPARE(one.data_rows, two.data_rows);
        QCOMPARE(one.missing, two.missing);
        QCOMPARE(one.interpolated, two.interpolated);
        QCOMPARE(one.rows_left_out, two.rows_left_out);
        // The lengths are compared first, so that the loop does not read past the end of the
        // second list.
        QCOMPARE(one.skipped.size(), two.skipped.size());
        for (std::size_t k = 0; k < one.skipped.size(); ++k) {
            QCOMPARE(one.skipped[k].position, two.skipped[k].position);
            QCOMPARE(one.skipped[k].line, two.skipped[k].line);
            QCOMPARE(one.skipped[k].out_of_range, two.skipped[k].out_of_range);
        }
        // Equal lists of names also mean equal numbers of columns, on which the loop over the
        // columns below relies.
        QCOMPARE(file_names(one), file_names(two));
        QCOMPARE(one.preview.rows, two.preview.rows);
        for (std::size_t c = 0; c < one.columns.size(); ++c) {
            const std::vector<double>& a = one.columns[c].values;
            const std::vector<double>& b = two.columns[c].values;
            QCOMPARE(a.size(), b.size());
            QVERIFY(std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
        }
    }

    // Without a missing value the two policies make the same import: the same values, bit for
    // bit, and the same summary, so that one may stand for the other.
    void policies_agree_without_missing_values_data()
    {
        QTest::addColumn<QByteArray>("text");
        // 0.1 has no exact double, -0 differs from 0 by its sign bit alone, and 4.9e-324 is the
        // smallest positive double. Any detour through arithmetic or text in one policy might
        // change them.
        QTest::newRow("one column") << QByteArray("x\n0.1\n-0\n4.9e-324\n");
        QTest::newRow("a text column skipped")
            << QByteArray("d;a;b\n2024-01;1,5;7\n2024-02;-2,25;1e300\n");
        // 1e999 is out of range, not missing. Its column is skipped under both policies and costs
        // no row.
        QTest::newRow("an out-of-range column skipped") << QByteArray("a,b\n1,1e999\n2,3\n");
    }

    void policies_agree_without_missing_values()
    {
        QFETCH(QByteArray, text);
        // The 0 leaves the decimal mark to be found, as '\0' does elsewhere.
        ImportOptions leave_out_options{0, MissingPolicy::leave_out_rows};
        ImportOptions interpolate_options{0, MissingPolicy::interpolate};
        leave_out_options.keep_text_column = interpolate_options.keep_text_column = true;
        const CsvImport left_out =
            import_delimited_text(text.toStdString(), "x.csv", leave_out_options);
        const CsvImport interpolated =
            import_delimited_text(text.toStdString(), "x.csv", interpolate_options);
        QCOMPARE(left_out.status, ImportStatus::imported);
        QCOMPARE(interpolated.status, ImportStatus::imported);
        // This confirms the premise of the test: with a missing value the policies would differ by
        // design.
        QCOMPARE(interpolated.missing, 0L);
        QCOMPARE(left_out.columns.size(), interpolated.columns.size());
        for (std::size_t c = 0; c < left_out.columns.size(); ++c) {
            const std::vector<double>& a = left_out.columns[c].values;
            const std::vector<double>& b = interpolated.columns[c].values;
            QCOMPARE(a.size(), b.size());
            QVERIFY(std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
            QCOMPARE(left_out.columns[c].file_name, interpolated.columns[c].file_name);
        }
        QCOMPARE(left_out.rows_left_out, interpolated.rows_left_out);
        QCOMPARE(left_out.interpolated, interpolated.interpolated);
        QCOMPARE(import_summary(left_out, "x.csv", file_names(left_out)),
                 import_summary(interpolated, "x.csv", file_names(interpolated)));
        QCOMPARE(left_out.preview.rows, interpolated.preview.rows);
        QCOMPARE(left_out.text_column, interpolated.text_column);
        QCOMPARE(left_out.text_cells, interpolated.text_cells);
    }

    // Interpolation comes first, then the rows that still lack a value in some column are left
    // out: the definition (each column filled between its known values, rows with a gap left
    // dropped) computed here in long double on random small tables, many of which have no row
    // complete before interpolation.
    void interpolates_before_leaving_out_rows()
    {
        std::mt19937 random(2101);
        int incomplete_tables = 0;
        for (int table = 0; table < 1400; ++table) {
            // From 2 to 8 rows and from 1 to 4 columns: small enough to print in full on failure,
            // with room for gaps at the ends and in the middle.
            const int rows = 2 + int(random() % 7), columns = 1 + int(random() % 4);
            const auto row_count = static_cast<std::size_t>(rows);
            std::vector<std::vector<std::optional<int>>> cells(
                static_cast<std::size_t>(columns), std::vector<std::optional<int>>(row_count));
            for (auto& column : cells) {
                // A cell stays empty one time in three. The others are integers from -99 to 99,
                // which are read exactly, so any difference found later comes from the
                // interpolation.
                for (auto& cell : column)
                    if (random() % 3 != 0)
                        cell = int(random() % 199) - 99;
                // Every column has a value somewhere, else it is no numeric column.
                if (std::none_of(column.begin(), column.end(),
                                 [](auto v) { return v.has_value(); }))
                    column[random() % row_count] = int(random() % 199) - 99;
            }
            std::string text = "a";
            for (int c = 1; c < columns; ++c)
                text += ";c" + std::to_string(c);
            text += '\n';
            bool complete_row = false;
            for (std::size_t r = 0; r < row_count; ++r) {
                bool complete = true;
                for (std::size_t c = 0; c < cells.size(); ++c) {
                    const auto& cell = cells[c][r];
                    complete = complete && cell.has_value();
                    // Missing cells are written as NA, not left empty: in a table of one column an
                    // empty cell would make a blank line, which is no row.
                    text += (c ? ";" : "") + (cell ? std::to_string(*cell) : std::string("NA"));
                }
                complete_row = complete_row || complete;
                text += '\n';
            }
            // Counts the tables without a complete row. An import that dropped rows first would
            // find nothing to interpolate in them.
            incomplete_tables += !complete_row;
            // The definition: each column interpolated inside its first and last value.
            std::vector<std::vector<std::optional<long double>>> filled(
                static_cast<std::size_t>(columns));
            std::vector<char> keep(row_count, 1);
            for (int c = 0; c < columns; ++c) {
                const auto& column = cells[std::size_t(c)];
                auto& out = filled[std::size_t(c)];
                out.resize(row_count);
                for (int r = 0; r < rows; ++r) {
                    // Both searches start at the row itself, so for a known cell before and after
                    // are equal and the value is taken as it stands.
                    int before = r, after = r;
                    while (before >= 0 && !column[std::size_t(before)])
                        --before;
                    while (after < rows && !column[std::size_t(after)])
                        ++after;
                    // No known value on one side means that the cell lies outside the range of the
                    // column. The mark is set for the whole row, so one column's gap drops the row
                    // from all of them.
                    if (before < 0 || after >= rows) {
                        keep[std::size_t(r)] = 0;
                        continue;
                    }
                    const long double lo = *column[std::size_t(before)];
                    const long double hi = *column[std::size_t(after)];
                    // With 2 in row 1 and 5 in row 3, row 2 gets 2 + 3 * 1 / 2 = 3.5. Equal ends
                    // are handled apart, as they would divide by zero.
                    out[std::size_t(r)] = after == before ? lo
                                                          : lo + (hi - lo) * (r - before) /
                                                                     (long double)(after - before);
                }
            }
            ImportOptions options;
            options.missing = MissingPolicy::interpolate;
            const CsvImport import = import_delimited_text(text, "x.csv", options);
            const long kept = long(std::count(keep.begin(), keep.end(), 1));
            // This can happen although every column has a value: with a = 1, NA and b = NA, 2
            // nothing can be filled, and each row lacks a cell.
            if (kept == 0) {
                QCOMPARE(import.status, ImportStatus::failed);
                continue;
            }
            QCOMPARE(import.status, ImportStatus::imported);
            QCOMPARE(import.rows_left_out, long(rows) - kept);
            QCOMPARE(import.columns.size(), std::size_t(columns));
            for (int c = 0; c < columns; ++c) {
                const std::vector<double>& got = import.columns[std::size_t(c)].values;
                QCOMPARE(long(got.size()), kept);
                // k counts the rows kept and r all the rows, as the import holds values for the
                // kept rows alone.
                std::size_t k = 0;
                for (int r = 0; r < rows; ++r) {
                    if (!keep[std::size_t(r)])
                        continue;
                    const long double want = *filled[std::size_t(c)][std::size_t(r)];
                    // The import works in double and the definition in long double, so the last
                    // digits may differ. The 1 in the sum keeps the bound above zero when the
                    // value wanted is 0.
                    QVERIFY2(std::fabs((long double)got[k] - want) <=
                                 1e-13L * (1 + std::fabs(want)),
                             text.c_str());
                    ++k;
                }
            }
            const std::string summary = import_summary(import, "x.csv", file_names(import));
            // The summary must warn when more than half of the rows are left out, and not at
            // exactly half: of 4 rows, 2 left out give no warning and 3 do.
            QCOMPARE(summary.find("Attenzione") != std::string::npos, 2 * (rows - kept) > rows);
        }
        // Guards the test itself: if the random tables seldom lacked a complete row, the order of
        // the two steps would hardly be tried.
        QVERIFY(incomplete_tables > 100);
    }

    // Names taken earlier get the next free number of their base, also when a header already
    // reads like a numbered name; thousands of equal headers are named at once.
    void names_many_equal_headers()
    {
        constexpr int columns = 20000;
        // The first header already reads like the second name of x, so the number 2 is taken
        // before any x has come.
        std::string header = "x_2";
        std::string row = "1";
        for (int i = 1; i < columns; ++i) {
            // x and X give the same file name in capitals, so they compete for the same numbers.
            header += i % 2 ? ";x" : ";X";
            row += ";1";
        }
        const CsvImport import = import_delimited_text(header + "\n" + row + "\n", "x.csv", {});
        QCOMPARE(import.status, ImportStatus::imported);
        QCOMPARE(import.columns.size(), std::size_t(columns));
        QCOMPARE(import.columns[0].file_name, std::string("X_2.DAT"));
        QCOMPARE(import.columns[1].file_name, std::string("X.DAT"));
        QCOMPARE(import.columns[2].file_name, std::string("X_3.DAT"));
        // Column 1 gets the bare X and column 2 has to pass over X_2, so from there on column k
        // gets X_(k+1), and the last, 19,999, gets X_20000. Starting the search for a free number
        // at 2 for each header would take about 200 million steps.
        QCOMPARE(import.columns[columns - 1].file_name, "X_" + std::to_string(columns) + ".DAT");
        std::set<std::string> distinct;
        for (const ImportedColumn& column : import.columns)
            distinct.insert(column.file_name);
        QCOMPARE(distinct.size(), std::size_t(columns));
    }

    void knows_delimited_names()
    {
        // What counts is the last extension, in capitals or not. A name that is just "csv" has no
        // extension, and in dati.csv.txt the last one is txt.
        QVERIFY(is_delimited_text_name("dati.csv"));
        QVERIFY(is_delimited_text_name("/tmp/DATI.CSV"));
        QVERIFY(is_delimited_text_name("x.Tsv"));
        QVERIFY(!is_delimited_text_name("csv"));
        QVERIFY(!is_delimited_text_name("dati.dat"));
        QVERIFY(!is_delimited_text_name("dati.csv.txt"));
    }
};

// These tests need no application object or event loop, so the main function makes none. The class
// is defined in a .cpp file, and the moc output included after this supplies the code through
// which Qt Test finds the private slots.
QTEST_APPLESS_MAIN(TestCsvImport)
#include "test_csv_import.moc"
