#!/usr/bin/env python3
# Compares two PNG screenshots of the same size (8-bit RGB or RGBA, not interlaced) pixel by pixel:
# how many pixels differ, by how much at most and on average, and how many by more than 32 levels.
# Usage: bench/pngdiff.py OLD.png NEW.png [--max-diff N]   (no libraries beyond Python itself)
# With --max-diff, exits 1 when any channel of any pixel differs by more than N.
import sys, zlib, struct
def load(p):
    d=open(p,'rb').read(); i=8; idat=b''; w=h=0
    while i<len(d):
        n,t=struct.unpack('>I4s',d[i:i+8]); c=d[i+8:i+8+n]; i+=12+n
        if t==b'IHDR': w,h,bd,ct=struct.unpack('>IIBB',c[:10]); assert bd==8
        if t==b'IDAT': idat+=c
    ch={6:4,2:3}[ct]; raw=zlib.decompress(idat); st=w*ch; out=bytearray(); prev=bytearray(st); p=0
    for y in range(h):
        f=raw[p]; line=bytearray(raw[p+1:p+1+st]); p+=1+st
        for x in range(st):
            a=line[x-ch] if x>=ch else 0; b=prev[x]; c=prev[x-ch] if x>=ch else 0
            if f==1: line[x]=(line[x]+a)&255
            elif f==2: line[x]=(line[x]+b)&255
            elif f==3: line[x]=(line[x]+(a+b)//2)&255
            elif f==4:
                pa=abs(b-c); pb=abs(a-c); pc=abs(a+b-2*c)
                pr=a if pa<=pb and pa<=pc else (b if pb<=pc else c); line[x]=(line[x]+pr)&255
        out+=line; prev=line
    return w,h,ch,out
limit=None
if '--max-diff' in sys.argv:
    k=sys.argv.index('--max-diff'); limit=int(sys.argv[k+1]); del sys.argv[k:k+2]
w,h,ch,a=load(sys.argv[1]); w2,h2,ch2,b=load(sys.argv[2])
if (w,h,ch)!=(w2,h2,ch2):
    print(f"{sys.argv[1]} is {w}x{h} with {ch} channels, {sys.argv[2]} is {w2}x{h2} with {ch2}"); sys.exit(1)
diffpx=0; mx=0; tot=0
for i in range(0,len(a),ch):
    d=max(abs(a[i+k]-b[i+k]) for k in range(ch))
    if d: diffpx+=1; tot+=d
    mx=max(mx,d)
print(f"{sys.argv[1]} vs {sys.argv[2]}: {w}x{h}, {diffpx} pixels differ ({100*diffpx/(w*h):.2f} %), max channel diff {mx}, mean over differing {tot/max(1,diffpx):.2f}")
big=[(i//ch%w, i//ch//w) for i in range(0,len(a),ch) if max(abs(a[i+k]-b[i+k]) for k in range(ch))>32]
print(len(big), "pixels differ by more than 32;", "bbox", (min(x for x,y in big), min(y for x,y in big), max(x for x,y in big), max(y for x,y in big)) if big else "")
if limit is not None and mx>limit:
    print(f"FAIL: a channel differs by {mx}, more than {limit}"); sys.exit(1)
