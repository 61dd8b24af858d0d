"""numpy.polyfit of the points on standard input ("x y" a line), evaluated with numpy.polyval
at the points given after the degree: python3 numpy_polyfit.py DEGREE X1 X2 ... prints one
value a line."""
import sys

import numpy as np

points = np.loadtxt(sys.stdin, ndmin=2)
coefficients = np.polyfit(points[:, 0], points[:, 1], int(sys.argv[1]))
for x in sys.argv[2:]:
    print(repr(float(np.polyval(coefficients, float(x)))))
