#!/usr/bin/python3
"""Measures the phase error of the sign form that gsl_Lna takes inside the
oscillation beyond degree 2^16 for a > 64 with 16 a^2 > n
(src/laguerre/oscillation.cpp, the Airy form about the two turning
points p, q = 2N -+ S, S^2 = (2n + 1)(2n + 2a + 1), N = n + (a + 1)/2).

At a point a fraction f of the way from p to q, the zero of the form's
cosine cos(Phi_p - pi/4) nearest to it is found (Phi_p the phase from p, in
mpmath at 200 bits), then the true zero of L_n^a within half a spacing of
it by bisection on the sign of the recurrence in the degree in mpmath at
256 bits (45 halvings); the error is Phi_p at the true zero less Phi_p at
the form's zero, in radians.  Printed: (n, a, f, error, Phi_p).

Usage: /usr/bin/python3 tools/laguerre_phase_error.py   (about 5 minutes on 8 processes)
"""

import math
import multiprocessing

import mpmath
from mpmath import mpf

mpmath.mp.prec = 200


def recurrence(n,a,x):
    with mpmath.workprec(256):
        a,x=mpf(a),mpf(x); prev,cur=mpf(1),1+a-x
        for k in range(1,n):
            prev,cur=cur,((2*k+1+a-x)*cur-(k+a)*prev)/(k+1)
        return cur
def phases(n,a,x):
    a,x=mpf(a),mpf(x); N=n+(a+1)/2
    S=mpmath.sqrt((2*n+1)*(2*n+2*a+1)); p=2*N-S; q=2*N+S
    R=mpmath.sqrt((x-p)*(q-x)); al=mpmath.atan2(mpmath.sqrt(x-p),mpmath.sqrt(q-x))
    D=R/2-a*mpmath.asin(R/((mpmath.sqrt(p)+mpmath.sqrt(q))*mpmath.sqrt(x)))
    return (2*n+1)*al+D, p, q
def item(args):
    n,a,frac=args
    N=n+(a+1)/2; S=math.sqrt((2*n+1)*(2*n+2*a+1)); p=2*N-S; q=2*N+S
    x0=mpf(p+(q-p)*frac)
    ph,_,_=phases(n,a,x0)
    k=mpmath.floor((ph-mpmath.pi/4)/mpmath.pi)
    target=mpmath.pi/4+(k+mpmath.mpf(1)/2)*mpmath.pi   # cos(phi - pi/4) = 0
    xp=mpmath.findroot(lambda x: phases(n,a,x)[0]-target, x0)
    # half spacing in x: dphi/dx = R/(2x)
    h=mpmath.pi/2/(mpmath.sqrt((xp-p)*(q-xp))/(2*xp))*0.9
    lo,hi=xp-h,xp+h
    flo,fhi=recurrence(n,a,lo),recurrence(n,a,hi)
    if mpmath.sign(flo)==mpmath.sign(fhi): return (n,a,frac,None)
    for _ in range(45):
        mid=(lo+hi)/2; fm=recurrence(n,a,mid)
        if mpmath.sign(fm)==mpmath.sign(flo): lo,flo=mid,fm
        else: hi,fhi=mid,fm
    xt=(lo+hi)/2
    return (n,a,frac,float(phases(n,a,xt)[0]-target), float(ph))
if __name__=="__main__":
    cases=[(n,a,f) for n in (65537,262145) for a in (70.0,300.0,3000.0,1e5,1e8) for f in (0.02,0.3,0.7,0.97)]
    with multiprocessing.Pool(8) as pool:
        for r in pool.imap_unordered(item,cases): print(r, flush=True)
