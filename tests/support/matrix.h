// Dense matrix routines over row-major arrays of doubles: the Gauss-Jordan inversion and the
// products the regression once did its algebra with, kept as an independent check of small
// linear systems for the tests.
#pragma once

namespace quilmor {

// Every matrix is one contiguous row-major array: element (i, j) of an r x c matrix, both counted
// from 0, is at index i * c + j; a vector of n values is an n x 1 matrix. The caller owns and
// sizes every array; no routine allocates a result or checks a dimension. A destination is never
// one of the sources of `transpose_matrix` and `multiply_matrices`.

// b (cols x rows) = transpose of a (rows x cols): b[j * rows + i] = a[i * cols + j].
void transpose_matrix(const double* a, double* b, int rows, int cols);

// c (m x n) = a (m x k) * b (k x n). Each element is one running sum from 0 of a[i][l] * b[l][j]
// for l = 0 ... k - 1 in increasing order.
void multiply_matrices(const double* a, const double* b, double* c, int m, int k, int n);

// c = x * a + b, element by element (rows x cols). c may be a or b.
void scale_and_add(const double* a, const double* b, double* c, int rows, int cols, double x);

// b = x * a, element by element (rows x cols). b may be a.
void scale_matrix(const double* a, double* b, int rows, int cols, double x);

// Inverts the n x n matrix a in place by Gauss-Jordan exchange steps, each pivot brought to the
// diagonal by a row interchange with the largest magnitude of its column (the upper row on ties).
// A pivot below machine_epsilon (2^-52) times the largest absolute row sum of a, a zero pivot or
// a pivot that is not a number means a singular matrix. Answers n on success, with a replaced
// by its inverse; answers 0 on failure (and for n <= 0), with a left exactly as it was.
int invert_matrix(int n, double* a);

} // namespace quilmor
